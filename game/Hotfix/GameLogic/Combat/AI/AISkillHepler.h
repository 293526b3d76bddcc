#pragma once

#include <memory>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/View/Role03SkillState.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class Transform;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

// The role-03 skill aim indicator for a bot fighter. Nothing in the game creates or starts it,
// so it stays idle; it is kept complete for the role-03 bots to come.
class AISkillHepler : public eng::Component {
public:
    using Role03SkillState = ::Marrowfen::Quillory::Role03SkillState;

    void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system);
    void ShowIndicator();
    void HideIndicator();
    float GetIndicatorAngle() const { return 0.f; }
    Role03SkillState MState() const { return _mState; }

    void OnEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

    glm::vec3 _offset{0.f};
    eng::Ref<eng::Transform> _AimRootRectTransform;
    std::weak_ptr<CharacterSystem> mSystem;
    float shotAngle = 0.f;
    glm::quat initialWorldRotation{1.f, 0.f, 0.f, 0.f};
    Role03SkillState _mState = Role03SkillState::None;
    std::optional<eng::CancellationSource> cts;

private:
    void Break();
    void ShowRoot(bool show);
    eng::Task<> ShowAfterDelayAsync(eng::CancellationToken token);
    eng::Task<> CdAfterCastAsync(eng::CancellationToken token);
    bool listening_ = false;
};

}  // namespace Marrowfen::Quillory
