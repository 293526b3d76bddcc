#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Guide/GuideTriggerConfig.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class TryTriggerGuide;
class OnRoleDead;
class OnRoleCastSkillSuccess;
}  // namespace CombatEventDefine

// Leads a new player through the beginner match: walk to a zone, shoot a bot, dive along a
// painted strip, use the skill and kill the last bot; then stores "CombatGuideOver" = 1 and
// goes back to the main city. A scene component of the beginner match scene.
class GuideDirector : public eng::Component {
public:
    // The scene's follow camera: the fight starts once it is set on the local player.
    eng::Ref<eng::FollowCamera> mVCam;
    // Where the dive strip is painted (each object's position), 2 s after wake.
    std::vector<eng::Ref<eng::GameObject>> mDivePaintTriggerPos;
    std::vector<GuideTriggerConfig> mGuideTriggerConfigs;

    GuideState MState() const { return mState; }

    // See every progress event and dive stamp before the analytics agent and the paint
    // manager do; for tools and tests.
    std::function<void(const std::string&)> ProgressObserver;
    std::function<void(const PaintParams&)> StampObserver;

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The hint objects of that step (with start) and the step table.
    void TryTriggerGuide(GuideState state, bool isStart);

    // Waits before the dive strip and between its stamps, seconds.
    static constexpr double kDivePaintDelay = 2.0;
    static constexpr double kDivePaintInterval = 0.1;
    // Scaled seconds from the last kill to the main city.
    static constexpr double kReturnDelay = 1.0;

private:
    void OnTryTriggerGuide(const CombatEventDefine::TryTriggerGuide& message);
    void OnRoleDead(const CombatEventDefine::OnRoleDead& message);
    void OnRoleCastSkillSuccess(const CombatEventDefine::OnRoleCastSkillSuccess& message);
    void SendProgress(const std::string& value) const;
    eng::Task<> DivePaintAsync(eng::CancellationToken token);
    // Not tied to the director: the scene switch it starts destroys it.
    static eng::Task<> ReturnToMainCityAsync();

    GuideState mState = GuideState::None;
    std::optional<eng::ListenerGroup> mEventGroup;
    eng::CancellationToken mDestroyToken;
    // Declared by the scene's data model, never read.
    int mCurRobotSeatId = 0;
    int mCurRobotLevelConfigId = 0;
};

}  // namespace Marrowfen::Quillory
