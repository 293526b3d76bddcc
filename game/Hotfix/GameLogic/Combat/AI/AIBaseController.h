#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/System/ESkillInputType.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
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

// The common bot of the splash and the brawl: a component on the fighter's view object that
// decides where to walk, where to aim, when to use the skill and when to dive, and hands all
// of it to its fighter as one InputData per frame. Its personality's condition groups choose
// between patrolling, standing off from a target and escaping.
class AIBaseController : public eng::Component, public IInputController {
public:
    enum class AICombatState : std::int32_t { None = 0, Patrol = 1, Standoff = 2, Escape = 3 };
    using ECompareType = AIConditions::ECompareType;
    using ConditionItem = AIConditions::ConditionItem;
    using ConditionList = AIConditions::ConditionList;
    using ConditionGroup = AIConditions::ConditionGroup;
    using EConditionJudgeType = AIConditions::EConditionJudgeType;

    // The personality row (may be null: a passive bot).
    virtual void SetAIInfo(const cfg::Ferrowick::AICharacter* aiInfo);
    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override;
    InputData GetInputData() override;
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override;
    void EnableController() override;
    void Pause(bool isPause) override;
    void OnDamage(int atkerId) override;
    void Dispose() override {}

    // Read-outs for tools and tests.
    const cfg::Ferrowick::AICharacter* MAIInfo() const { return mAICharacter; }
    AICombatState MCurState() const { return mCurState; }
    // The locked enemy's player id, 0 for none (or a released fighter).
    int LockedTargetId() const;
    int MDiveMask() const { return mDiveMask; }
    glm::vec3 MMoveTarget() const { return mMoveTarget; }
    glm::vec2 MShotJoy() const { return mShotJoy; }
    bool IsDisabled() const { return isDiabled; }
    bool IsPaused() const { return isPause; }
    float CurSkillCd() const { return curSkillCd; }
    float LockTargetTime() const { return mLockTargetTime; }
    float DiveCheckTime() const { return mDiveCheckTime; }
    const std::map<EConditionJudgeType, ConditionGroup>& MConditionDic() const {
        return mConditionDic;
    }
    // Conditions read the fighters through this (null: the match controller's).
    void SetFighterSource(const AIConditions::FighterSource* source) { mFighterSource = source; }

    // The four searches (also for tools and tests). Each draws from the profile's random source.
    std::shared_ptr<CharacterSystem> getShotEnemy(glm::vec3& aimDirection);
    glm::vec3 getStandoffPos();
    glm::vec3 getEscapePos();
    bool _isAtDestination() const;

protected:
    void parseConditions();
    bool isConditionGroupValid(const ConditionGroup& group) const;
    bool isConditionListValid(const ConditionList& list) const;
    bool isConditionItemValid(const ConditionItem& item) const;
    bool Judge(EConditionJudgeType type) const;

    // The steps both bots share, in frame order.
    void ReevaluateState(float dt);
    // True when the move timer fired this frame.
    bool UpdateMoveTarget(float dt, glm::vec3 patrolCentre, float patrolRadius);
    // True when a target was found; false with the aim left to the caller.
    bool ChooseTarget(float dt, bool& chose);
    void AimAlongWalk(bool forwardWhenStill);
    void UpdatePursuit(float dt);
    void UpdateSkillAndDive(float dt);

    // The patrol manager's next point, or a spot near the centre without one.
    std::shared_ptr<PatrolPointInfo> NextPatrolPoint(glm::vec3& position, glm::vec3 centre,
                                                     float radius);
    float FrameDelta() const;
    glm::vec3 MyPosition() const;
    CharacterSystem* Self() const { return mCharacterSystem.lock().get(); }
    void SetStoppingDistance(float distance);

    std::map<EConditionJudgeType, ConditionGroup> mConditionDic;
    std::weak_ptr<CharacterSystem> mCharacterSystem;
    eng::Ref<eng::Transform> mTransform;
    glm::vec3 mMoveTarget{0.f};
    std::shared_ptr<PatrolPointInfo> mMovePointInfo;
    glm::vec2 mShotJoy{0.f};
    int mCombatBoxMask = 1024;
    int mCombatDropItemMask = 2048;
    const cfg::Ferrowick::AICharacter* mAICharacter = nullptr;
    const cfg::Ferrowick::Role* mRole = nullptr;
    glm::vec3 mLastPos{0.f};
    eng::Ref<eng::NavAgent> mNavMeshAgent;
    std::weak_ptr<CharacterSystem> mTargetCharacter;
    GamePlayStateType mCurPlayType = GamePlayStateType::None;
    AICombatState mCurState = AICombatState::None;
    ESkillInputType mSkillInputType = ESkillInputType::None;
    float curSkillCd = 0.f;
    float SkillAngle = 0.f;
    bool mSklillJoyPressed = false;
    bool mInSkillState = false;
    float mSkillCheckTime = 1.f;
    float mDiveCheckTime = 1.f;
    int mDiveMask = 0;
    bool isDiabled = false;
    float mMoveCheckDeltaTime = 1.f;
    float mLockTargetTime = 3.f;
    float mMStateTimeDelta = 0.f;
    float mPursuitTime = 2.f;
    bool isPause = false;

private:
    AIConditions::Context ConditionContext() const;
    const AIConditions::FighterSource* mFighterSource = nullptr;
    bool mWarnedNoPatrolPoints = false;
    bool mWarnedAimAccuracy = false;
};

}  // namespace Marrowfen::Quillory
