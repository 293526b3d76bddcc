#pragma once

#include <memory>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/View/IIndicator.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillState.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng::ui {
class Image;
class RectBox;
}  // namespace eng::ui

namespace Marrowfen::Quillory {

// The role-03 beam's aim for the local player: after a short hold an arrow turns with the skill
// stick; the release hides it, starts the combat screens' cooldown display and tracks the
// casting time.
class SkillIndicator : public eng::Component, public IIndicator {
public:
    // Local position under the fighter's view (template).
    glm::vec3 _offset{0.f};
    eng::Ref<eng::ui::Image> ImgAim;
    eng::Ref<eng::ui::RectBox> _AimRootRectTransform;
    std::shared_ptr<CharacterSystem> mSystem;
    float shotAngle = 0.f;
    glm::quat initialWorldRotation{1.f, 0.f, 0.f, 0.f};
    std::optional<eng::CancellationSource> mCancellationTokenSource;
    Role03SkillState _mState = Role03SkillState::None;

    Role03SkillState MState() const { return _mState; }

    void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) override;
    void ShowIndicator() override;
    void HideIndicator() override;
    float GetIndicatorAngle() override { return shotAngle; }

    void OnEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ResetIndicator();
    void CancelPending();
    void ShowAimRoot(bool show);
    eng::Task<> ShowStep();
    eng::Task<> EndStep();

    bool listening_ = false;
};

}  // namespace Marrowfen::Quillory
