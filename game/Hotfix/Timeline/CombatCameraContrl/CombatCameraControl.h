#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraStateType.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"
#include "engine/timeline/timeline_player.h"

namespace Marrowfen::Quillory {

class CombatCameraControlTimelineHolder;

// A stage clip while it plays: hands its start and stop to the holder beside the player, found
// the first time it is needed (none: the clip does nothing).
class CombatCameraControlBehaviour : public eng::TimelineBehaviour {
public:
    CombatCameraStateType stage = CombatCameraStateType::None;
    bool isLoop = false;
    CombatCameraStateType jumpState = CombatCameraStateType::None;
    std::string label;
    eng::Ref<CombatCameraControlTimelineHolder> timelineHolder;

    void OnCreated(const eng::TimelineBehaviourContext& context) override;
    void OnClipStarted(const eng::TimelineFrame& frame) override;
    void OnClipStopped(const eng::TimelineFrame& frame) override;
    void OnProcess(const eng::TimelineFrame&) override {}

private:
    CombatCameraControlTimelineHolder* Holder();
    eng::Ref<eng::GameObject> owner_;
};

// One camera stage of the track: which stage, whether it repeats and where a stage that does
// not repeat goes when it ends (None: the timeline runs on).
class CombatCameraControlClip : public eng::TimelineClip {
public:
    CombatCameraStateType state = CombatCameraStateType::None;
    bool isLoop = false;
    CombatCameraStateType jumpState = CombatCameraStateType::None;
    std::string label;
    // Copied into each playing instance before the clip's own fields.
    std::shared_ptr<const CombatCameraControlBehaviour> templateBehaviour =
        std::make_shared<CombatCameraControlBehaviour>();

    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
    eng::TimelineClipCaps Capabilities() const override { return {}; }
};

// Mixes nothing; keeps the player that owns the graph (none for a graph of something else).
class CombatCameraControlMixerBehaviour : public eng::TimelineBehaviour {
public:
    eng::Ref<eng::TimelinePlayer> director;

    void OnCreated(const eng::TimelineBehaviourContext& context) override {
        director = eng::Ref<eng::TimelinePlayer>(context.player);
    }
};

// The camera stages' track: at every graph build each clip shows its label and tells the
// holder beside the player where its stage lies.
class CombatCameraControlTrack : public eng::TimelineTrack {
public:
    const std::type_info& ClipType() const override { return typeid(CombatCameraControlClip); }
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

}  // namespace Marrowfen::Quillory
