#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/System/ESkillInputType.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class AICharacter;
class Role;
}  // namespace cfg::Ferrowick

namespace eng {
class NavAgent;
class Transform;
}  // namespace eng

namespace Marrowfen::Quillory {

// A beginner-match bot, a component on the fighter's view object: it stands where it is born,
// turns to an enemy in view and shoots it. It never walks, dives or uses its skill.
class AIGuideController : public eng::Component, public IInputController {
public:
    enum class AICombatState : std::int32_t { None = 0, Patrol = 1, Standoff = 2, Escape = 3 };

    // The row of that AI id; none logs an error and leaves the bot passive.
    void SetAIInfo(int aiId);
    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override;
    InputData GetInputData() override;
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override;
    void EnableController() override;
    void Pause(bool isPause) override;
    void OnDamage(int atkerId) override;
    void Dispose() override {}

    void OnFrame() override;

    // Read-outs for tools and tests.
    const cfg::Ferrowick::AICharacter* MAIInfo() const { return mAICharacter; }
    AICombatState MCurState() const { return mCurState; }
    glm::vec2 MShotJoy() const { return mShotJoy; }
    // The locked enemy's player id, 0 for none.
    int LockedTargetId() const;
    float LockTargetTime() const { return mLockTargetTime; }
    bool IsDisabled() const { return isDiabled; }
    float CurSkillCd() const { return curSkillCd; }

    // The highest player id the target choice looks at.
    static constexpr int kHighestTargetId = 6;

private:
    glm::vec3 MyPosition() const;
    void ChooseTarget();
    // The fighter while it lives, without taking a reference (read every frame).
    CharacterSystem* Self() const { return mCharacterSystem.expired() ? nullptr : mSelf; }

    std::weak_ptr<CharacterSystem> mCharacterSystem;
    CharacterSystem* mSelf = nullptr;
    eng::Ref<eng::Transform> mTransform;
    glm::vec3 mMoveTarget{0.f};
    glm::vec2 mShotJoy{0.f};
    int mNewOptMask = 0;
    const cfg::Ferrowick::AICharacter* mAICharacter = nullptr;
    const cfg::Ferrowick::Role* mRole = nullptr;
    glm::vec3 mLastPos{0.f};
    eng::Ref<eng::NavAgent> mNavMeshAgent;
    std::weak_ptr<CharacterSystem> mTargetCharacter;
    AICombatState mCurState = AICombatState::None;
    ESkillInputType mSkillInputType = ESkillInputType::None;
    float curSkillCd = 0.f;
    float SkillAngle = 0.f;
    bool mSklillJoyPressed = false;
    bool mInSkillState = false;
    bool isDiabled = false;
    float mMoveCheckDeltaTime = 1.f;
    float mLockTargetTime = 3.f;
    float mMStateTimeDelat = 0.f;
    float mPursuitTime = 2.f;
    bool mWarnedAimAccuracy = false;
};

}  // namespace Marrowfen::Quillory
