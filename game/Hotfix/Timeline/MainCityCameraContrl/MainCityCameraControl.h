#pragma once

#include <memory>
#include <string>

#include "Hotfix/Timeline/HubTimelineHolder.h"
#include "Hotfix/Timeline/HubTimelineTrack.h"
#include "engine/timeline/timeline.h"

namespace Marrowfen::Quillory {

enum class CameraControlStage { None = 0, MainCity = 1, RoleUI = 2 };
enum class CameraControlAction { Enter = 0, Loop = 1 };

class MainCityCameraControlTimelineHolder;

// A clip of the camera timeline: which stage of which role it shows, entering or looping.
class MainCityCameraControlClip : public eng::TimelineClip {
public:
    CameraControlStage stage = CameraControlStage::None;
    CameraControlAction action = CameraControlAction::Enter;
    int roleId = 0;
    std::string label;

    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

// The clip while it plays: hands its starts and ends to the holder beside the player.
class MainCityCameraControlBehaviour
    : public HubClipBehaviour<MainCityCameraControlBehaviour, MainCityCameraControlTimelineHolder> {
public:
    CameraControlStage stage = CameraControlStage::None;
    CameraControlAction action = CameraControlAction::Enter;
    int roleId = 0;
    std::string label;
};

// Mixes nothing; keeps the graph's player.
class MainCityCameraControlMixerBehaviour : public HubTimelineMixer {};

// Registers its clips' times with the holder whenever the graph is built.
class MainCityCameraControlTrack : public HubTimelineTrack<MainCityCameraControlClip> {
public:
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

// Beside the camera timeline's player: keys are role × 100 + stage × 10 + action. Hears the
// role screen's events and plays on when asked to move.
class MainCityCameraControlTimelineHolder : public HubTimelineHolder<int> {
public:
    CameraControlStage StartOpenStageName = CameraControlStage::None;
    CameraControlStage curStage = CameraControlStage::None;   // written, not read
    CameraControlStage nextStage = CameraControlStage::None;  // not read
    int curRoleId = 0;                                        // not read

    static int Key(int roleId, CameraControlStage stage, CameraControlAction action) {
        return roleId * 100 + static_cast<int>(stage) * 10 + static_cast<int>(action);
    }
    void AddClipTime(int roleId, CameraControlStage stage, CameraControlAction action, double start,
                     double end);
    bool JumpClip(int roleId, CameraControlStage stage, CameraControlAction action, bool forward) {
        return HubTimelineHolder::JumpClip(Key(roleId, stage, action), forward);
    }
    void ReleaseTimelineData();

    void OpenStage(CameraControlStage stage);
    void OpenStageById(int stage);
    void OpenStateByIdWithoutBackSelf(int stage);
    void EH_OnRoleChanged(int roleId);
    void EH_OnEnterRoleUI();
    void EH_OnLevelRoleUI();

    void OnClipStart(MainCityCameraControlBehaviour& clip);
    void OnClipEnd(MainCityCameraControlBehaviour& clip);

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    bool listening_ = false;
};

}  // namespace Marrowfen::Quillory
