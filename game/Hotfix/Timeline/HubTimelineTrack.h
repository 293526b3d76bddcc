#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"
#include "engine/timeline/timeline_player.h"

namespace Marrowfen::Quillory {

// A hub clip while it plays: finds the holder beside the player once and hands it the clip's
// starts and ends (Holder::OnClipStart / OnClipEnd take the derived behaviour).
template <typename Self, typename Holder>
class HubClipBehaviour : public eng::TimelineBehaviour {
public:
    eng::Ref<Holder> timelineHolder;

    void OnCreated(const eng::TimelineBehaviourContext& context) override {
        if (!timelineHolder && context.owner != nullptr)
            timelineHolder = eng::Ref<Holder>(context.owner->template GetComponent<Holder>());
    }
    void OnClipStarted(const eng::TimelineFrame&) override {
        if (Holder* h = timelineHolder.Get())
            h->OnClipStart(static_cast<Self&>(*this));
    }
    void OnClipStopped(const eng::TimelineFrame&) override {
        if (Holder* h = timelineHolder.Get())
            h->OnClipEnd(static_cast<Self&>(*this));
    }
};

// A hub track's mixer: mixes nothing and keeps the graph's player.
class HubTimelineMixer : public eng::TimelineBehaviour {
public:
    eng::Ref<eng::TimelinePlayer> director;
    void OnCreated(const eng::TimelineBehaviourContext& context) override {
        director = eng::Ref<eng::TimelinePlayer>(context.player);
    }
};

// A hub track: its clips are of type Clip.
template <typename Clip>
class HubTimelineTrack : public eng::TimelineTrack {
public:
    const std::type_info& ClipType() const override { return typeid(Clip); }
};

// Makes a hub track's mixer. Every clip of type Clip is handed with its times to the holder
// beside the player, when there is one, through addTime(holder, clip, start, end), and gets the
// display name displayName(clip); clips of other types are passed over.
template <typename Mixer, typename Clip, typename Holder, typename AddTime, typename DisplayName>
std::unique_ptr<eng::TimelineBehaviour> BuildHubMixer(eng::TimelineTrackBuild& build,
                                                      AddTime addTime, DisplayName displayName) {
    auto mixer = std::make_unique<Mixer>();
    Holder* holder = build.owner != nullptr ? build.owner->GetComponent<Holder>() : nullptr;
    for (auto& view : build.clips) {
        const auto* clip = dynamic_cast<const Clip*>(view.data);
        if (clip == nullptr)
            continue;
        if (holder != nullptr)
            addTime(*holder, *clip, view.start, view.end);
        view.displayName = displayName(*clip);
    }
    return mixer;
}

}  // namespace Marrowfen::Quillory
