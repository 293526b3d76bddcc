#pragma once

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"

namespace eng {
class CharacterMover;
class NavAgent;
}  // namespace eng

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class OnAttributeValueChangedByBuff;
}

// Walks the fighter: the local player on its capsule along the move stick, bots by their
// navigation agent toward the controller's target, at the dive, skill or normal speed.
class MoveModel : public BaseCombatModel {
public:
    explicit MoveModel(std::weak_ptr<CharacterSystem> system);

    float mCurMoveSpeed() const { return _mCurMvoeSpeed; }
    // Stores the speed; a bot's enabled agent takes it too.
    void SetCurMoveSpeed(float speed);
    // The dive speed while diving, the skill speed while a skill runs, else the normal speed.
    void RefreshSpeed();
    // The mesh point within 2 m of `target` (or the target), given to the agent unless it is
    // within 0.01 m of the current destination. Nothing without an enabled agent.
    void TrySetNavMeshDestination(glm::vec3 target);
    glm::vec3 CurMoveTarget() const { return _mCurMoveTarget; }

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;
    void onRelease() override;

private:
    void OnAttributeChanged(const CombatEventDefine::OnAttributeValueChangedByBuff& message);
    eng::NavAgent* EnabledAgent() const;

    eng::Ref<eng::CharacterMover> mCharacterController;
    eng::Ref<eng::NavAgent> mNavMeshAgent;
    float _mCurMvoeSpeed = 1.f;
    glm::vec3 _mCurMoveTarget{0.f};
    bool hasSendMoveGuide = false;
    eng::ListenerGroup mGroup;
};

}  // namespace Marrowfen::Quillory
