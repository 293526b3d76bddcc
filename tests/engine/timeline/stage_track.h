/*
 * Turns timeline playback into a list of text lines that a test can compare. Register makes the
 * types known to a registry, so that timelines written as JSON can name them. When a graph is
 * built, the track logs its clips and creates a mixer, and each clip creates a behaviour; both
 * find the Recorder through the object that owns the graph. Clip behaviours can also set the
 * player's time from inside their start and stop hooks. Without a Recorder on the owner they
 * neither log nor jump.
 */
#pragma once

// A recording track for the timeline tests: stage clips that log their hooks on a Recorder of
// the player's object and, like a camera timeline's stages, jump on their stop (a loop back to
// its own start, or to the start of the next stage).
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"
#include "engine/timeline/timeline_graph.h"
#include "engine/timeline/timeline_player.h"

namespace stage_track {

class Recorder : public eng::Component {
public:
    std::vector<std::string> events;
    // Entry i belongs to events[i], since Add pushes to both; build events carry a default frame
    // to keep the two in line.
    std::vector<eng::TimelineFrame> frames;  // beside events, for the clip and mixer hooks
    // Replaced each time a mixer processes, even when process is false. With several tracks, the
    // last mixer to run wins.
    std::vector<eng::TimelineInput> lastInputs;
    bool jumps = true;
    bool process = false;  // record process hooks too

    void Add(std::string event, const eng::TimelineFrame& frame) {
        events.push_back(std::move(event));
        frames.push_back(frame);
        frames.back().inputs = {};
    }
    // Hands over the events and empties both lists, so read frames before calling this. The clear
    // after the move matters because a moved-from vector has no guaranteed content.
    std::vector<std::string> Take() {
        auto out = std::move(events);
        events.clear();
        frames.clear();
        return out;
    }
};

class StageClip : public eng::TimelineClip {
public:
    std::string label;
    bool loop = false;
    // Zero is a valid target, which is why the default is negative.
    double next = -1.0;         // a non-looping stage jumps here when it stops (< 0: runs on)
    double jumpOnStart = -1.0;  // sets the time when the clip starts (< 0: no)
    eng::TimelineReference target;
    eng::TimelineExtrapolation ends = eng::TimelineExtrapolation::Hold;  // an enumeration, unused

    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

// A null owner and an owner without a Recorder both give null, so callers need just one check.
inline Recorder* RecorderOf(eng::GameObject* owner) {
    return owner != nullptr ? owner->GetComponent<Recorder>() : nullptr;
}

inline std::string NameOf(eng::GameObject* object) {
    return object != nullptr ? object->Name() : "none";
}

class StageBehaviour : public eng::TimelineBehaviour {
public:
    // The target is resolved once, to text. An object reference gives the object's name, a
    // component reference gives "component of" and its object's name, and one that resolves to
    // neither stays "none".
    StageBehaviour(const StageClip& clip, const eng::TimelineClipBuild& build)
        : clip_(clip),
          resolved_(NameOf(dynamic_cast<eng::GameObject*>(build.graph.Resolve(clip.target)))) {
        if (auto* component = build.graph.ResolveAs<eng::Component>(clip.target))
            resolved_ = "component of " + component->GetObject().Name();
    }

    void OnCreated(const eng::TimelineBehaviourContext& context) override {
        // The later hooks get a frame and no context, so owner and player are kept here and tested
        // for null at each use.
        owner_ = context.owner;
        player_ = context.player;
        if (auto* r = RecorderOf(context.owner)) {
            eng::TimelineFrame none;
            r->Add(fmt::format("made {} bound {} target {}", clip_.label, NameOf(context.bound),
                               resolved_),
                   none);
        }
    }
    void OnClipStarted(const eng::TimelineFrame& frame) override {
        Recorder* r = RecorderOf(owner_.Get());
        if (r != nullptr)
            r->Add("start " + clip_.label, frame);
        if (r != nullptr && r->jumps && clip_.jumpOnStart >= 0.0 && player_.Get() != nullptr)
            player_->SetTime(clip_.jumpOnStart);
    }
    void OnClipStopped(const eng::TimelineFrame& frame) override {
        Recorder* r = RecorderOf(owner_.Get());
        if (r != nullptr)
            r->Add("stop " + clip_.label, frame);
        // Jumps need a Recorder even though they act on the player: with none, the time is left
        // alone.
        if (r == nullptr || !r->jumps || player_.Get() == nullptr)
            return;
        // The time minus the local time is the clip's own start: at 10.004 in a clip that starts
        // at 5, the local time is 5.004 and the result 5. loop is tested first, so next is ignored
        // on a looping clip.
        if (clip_.loop)
            player_->SetTime(frame.time - frame.localTime);
        else if (clip_.next >= 0.0)
            player_->SetTime(clip_.next);
    }
    void OnProcess(const eng::TimelineFrame& frame) override {
        Recorder* r = RecorderOf(owner_.Get());
        if (r != nullptr && r->process)
            r->Add(fmt::format("process {} bound {}", clip_.label, NameOf(frame.bound)), frame);
    }

private:
    // A reference, not a copy: the StageClip has to outlive this behaviour.
    const StageClip& clip_;
    std::string resolved_;
    eng::Ref<eng::GameObject> owner_;
    eng::Ref<eng::TimelinePlayer> player_;
};

// Defined down here because it needs the complete StageBehaviour, whose constructor in turn reads
// StageClip's fields.
inline std::unique_ptr<eng::TimelineBehaviour> StageClip::CreateBehaviour(
    const eng::TimelineClipBuild& build) const {
    return std::make_unique<StageBehaviour>(*this, build);
}

class StageMixer : public eng::TimelineBehaviour {
public:
    explicit StageMixer(std::string track) : track_(std::move(track)) {}
    void OnCreated(const eng::TimelineBehaviourContext& context) override {
        owner_ = context.owner;
        hasPlayer_ = context.player != nullptr;
    }
    void OnGraphStarted(const eng::TimelineFrame& frame) override { Note("graph started", frame); }
    void OnGraphStopped(const eng::TimelineFrame& frame) override { Note("graph stopped", frame); }
    void OnPlayed(const eng::TimelineFrame& frame) override { Note("played", frame); }
    void OnPaused(const eng::TimelineFrame& frame) override { Note("paused", frame); }
    void OnProcess(const eng::TimelineFrame& frame) override {
        Recorder* r = RecorderOf(owner_.Get());
        if (r == nullptr)
            return;
        r->lastInputs.assign(frame.inputs.begin(), frame.inputs.end());
        if (r->process)
            r->Add(fmt::format("mix {} bound {}", track_, NameOf(frame.bound)), frame);
    }
    // Left public for the test that builds a graph with a null player.
    bool hasPlayer_ = false;

private:
    // The graph and play-state hooks share the process flag, so a test that leaves it off sees
    // just the build events and the clips' starts and stops.
    void Note(const char* what, const eng::TimelineFrame& frame) {
        if (Recorder* r = RecorderOf(owner_.Get()); r != nullptr && r->process)
            r->Add(fmt::format("{} {}", what, track_), frame);
    }
    std::string track_;
    eng::Ref<eng::GameObject> owner_;
};

// Renames its clips to their labels and records each registration, as a stage track does.
class StageTrack : public eng::TimelineTrack {
public:
    // CreateMixer relies on this type: it casts the clip data to StageClip without a check.
    const std::type_info& ClipType() const override { return typeid(StageClip); }
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override {
        // Without a Recorder just the log is skipped; the renaming below still happens.
        if (Recorder* r = RecorderOf(build.owner)) {
            eng::TimelineFrame none;
            r->Add(fmt::format("mixer {} of {} clips bound {}", name, build.clipCount,
                               NameOf(build.bound)),
                   none);
            for (auto& clip : build.clips) {
                const auto* stage = static_cast<const StageClip*>(clip.data);
                r->Add(fmt::format("register {} {:g}-{:g}", stage->label, clip.start, clip.end),
                       none);
            }
        }
        for (auto& clip : build.clips)
            clip.displayName = static_cast<const StageClip*>(clip.data)->label;
        return std::make_unique<StageMixer>(name);
    }
};

// Can be called again on the same registry: StageTrack is registered last, so finding it means
// that the rest is there too.
inline void Register(eng::TypeRegistry& types) {
    // Runs ahead of the lookups of TimelineReference and TimelineExtrapolation, which the target
    // and ends fields need.
    eng::RegisterTimelineTypes(types);
    if (types.Of<StageTrack>() != nullptr)
        return;
    types.Register<Recorder>("Test.Recorder");
    const eng::TypeInfo* reference = types.Of<eng::TimelineReference>();
    eng::RegisterTimelineClip<StageClip>(types, "Test.StageClip")
        .Field("label", &StageClip::label, eng::FieldKind::String)
        .Field("loop", &StageClip::loop, eng::FieldKind::Bool)
        .Field("next", &StageClip::next, eng::FieldKind::Double)
        .Field("jumpOnStart", &StageClip::jumpOnStart, eng::FieldKind::Double)
        .Field("target", &StageClip::target, eng::FieldKind::Custom, reference)
        .Field("ends", &StageClip::ends, eng::FieldKind::Enum,
               types.Of<eng::TimelineExtrapolation>());
    eng::RegisterTimelineTrack<StageTrack>(types, "Test.StageTrack");
}

// EnterScene [0, 5) → 5, FollowCharacter [5, 10) looping, Revive [10, 15) → 5, WaitSettlement
// [15, 35) running on; 35 s long.
constexpr const char* kStages = R"({"duration": 35, "tracks": [
  {"type": "Test.StageTrack", "name": "Stages", "clips": [
    {"start": 0, "duration": 5, "data": {"label": "EnterScene", "next": 5}},
    {"start": 5, "duration": 5, "data": {"label": "FollowCharacter", "loop": true}},
    {"start": 10, "duration": 5, "data": {"label": "Revive", "next": 5}},
    {"start": 15, "duration": 20, "data": {"label": "WaitSettlement"}}]}]})";

}  // namespace stage_track
