/*
 * Builds the runnable form of a timeline asset: one mixer per track left in and one behaviour per
 * clip. The constructor does nearly all the work and makes a track's mixer before its clips,
 * because the mixer's factory may change the names the clips then take. Afterwards the clips' in
 * flags and the inputs are state for whoever evaluates the graph. Track and clip pointers lead
 * into the asset, which the graph keeps alive.
 */
#include "engine/timeline/timeline_graph.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"

namespace eng {

namespace {

// Track and clip types are user code: a failure is logged and the graph goes on without it.
template <typename F>
std::unique_ptr<TimelineBehaviour> Made(F&& make, const char* what, const std::string& name) {
    // A factory that throws or returns null yields a plain TimelineBehaviour, so mixer and clip
    // pointers can be dereferenced without a check.
    std::unique_ptr<TimelineBehaviour> made;
    try {
        made = make();
    } catch (const std::exception& e) {
        LogError(fmt::format("timeline: the {} of track \"{}\" failed: {}", what, name, e.what()));
    }
    return made ? std::move(made) : std::make_unique<TimelineBehaviour>();
}

void Created(TimelineBehaviour& behaviour, const TimelineBehaviourContext& context) {
    try {
        behaviour.OnCreated(context);
    } catch (const std::exception& e) {
        LogException(e);
    }
}

}  // namespace

TimelineGraph::TimelineGraph(std::shared_ptr<const Timeline> asset, GameObject* owner,
                             TimelinePlayer* player, Setup setup)
    : asset_(std::move(asset)),
      owner_(owner),
      player_(player),
      hasPlayer_(player != nullptr),
      setup_(std::move(setup)) {
    // Asset() and Duration() dereference asset_, so a null asset becomes a default Timeline.
    if (!asset_)
        asset_ = std::make_shared<const Timeline>();
    for (const auto& trackPtr : asset_->tracks) {
        const TimelineTrack& track = *trackPtr;
        // A muted track gets no entry at all, so an index into tracks_ need not match the asset's.
        if (track.muted || std::find(setup_.mutedTracks.begin(), setup_.mutedTracks.end(),
                                     track.name) != setup_.mutedTracks.end())
            continue;
        Track& out = tracks_.emplace_back();
        out.track = &track;
        if (const auto* markers = track.Markers(); markers != nullptr && !markers->empty())
            hasMarkers_ = true;
        GameObject* bound = setup_.bind ? setup_.bind(track.name) : nullptr;
        out.bound = Ref<GameObject>(bound);

        // The asset is const, so the track renames its clips in these copies; the names are read
        // back below, once the mixer is made.
        std::vector<TimelineClipView> views;
        views.reserve(track.clips.size());
        for (const auto& clip : track.clips)
            views.push_back({clip.start, clip.End(), clip.displayName, clip.data.get()});
        TimelineTrackBuild build{*this, owner, bound, static_cast<int>(views.size()), views};
        out.mixer = Made([&] { return track.CreateMixer(build); }, "mixer", track.name);
        Created(*out.mixer, {*this, player, owner, bound});

        // Sized before the loop, so the reference to a clip stays valid through its factory and
        // hook.
        out.clips.resize(track.clips.size());
        for (std::size_t i = 0; i < track.clips.size(); ++i) {
            Clip& clip = out.clips[i];
            clip.entry = &track.clips[i];
            clip.displayName = i < views.size() ? views[i].displayName : clip.entry->displayName;
            TimelineClipBuild clipBuild{
                *this, owner, bound, clip.entry->start, clip.entry->End(), clip.displayName};
            const TimelineClip* data = clip.entry->data.get();
            clip.behaviour = Made(
                [&]() -> std::unique_ptr<TimelineBehaviour> {
                    return data ? data->CreateBehaviour(clipBuild)
                                : std::make_unique<TimelineBehaviour>();
                },
                "clip", track.name);
            Created(*clip.behaviour, {*this, player, owner, bound});
        }
        // One slot per clip, as DeliverPass writes the inputs by clip index without resizing.
        out.inputs.resize(out.clips.size());
    }
}

TimelineGraph::~TimelineGraph() = default;

TimelinePlayer* TimelineGraph::Player() const {
    return hasPlayer_ ? player_.Get() : nullptr;
}

std::vector<std::string> TimelineGraph::ClipsIn() const {
    std::vector<std::string> names;
    for (const auto& track : tracks_)
        for (const auto& clip : track.clips)
            if (clip.in)
                names.push_back(clip.displayName);
    return names;
}

WorldItem* TimelineGraph::Resolve(const TimelineReference& reference) const {
    // An empty name is never looked up, even if the table has an entry without one.
    if (!setup_.reference || reference.name.empty())
        return nullptr;
    return setup_.reference(reference.name);
}

}  // namespace eng
