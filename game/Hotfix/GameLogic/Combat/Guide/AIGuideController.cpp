/*
 * Turns what a bot sees into stick input. SetAIInfo and InitializeInputController supply the
 * config row, fighter, transform and agent; OnFrame then runs the timers and now and again calls
 * ChooseTarget, which leaves its aim in mShotJoy. GetInputData only reads that stored aim, so it
 * stays the same between two choices. OnDamage may swap the locked enemy and reset the choice
 * timer, and DisableController stops the timers until EnableController.
 */
#include "Hotfix/GameLogic/Combat/Guide/AIGuideController.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/AI/AITargetChoice.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"

namespace Marrowfen::Quillory {

namespace {

constexpr float kPatrolAfter = 0.1f;
constexpr float kTargetInterval = 0.5f;
constexpr float kAimEpsilon = 1e-5f;
// The square of kAimEpsilon, since GetInputData compares a squared length and so needs no root:
// 1e-5 * 1e-5 = 1e-10.
constexpr float kShootingAim2 = 1e-10f;

}  // namespace

void AIGuideController::SetAIInfo(int aiId) {
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    mAICharacter = tables != nullptr ? tables->TbAICharacter().GetOrDefault(aiId) : nullptr;
    if (mAICharacter == nullptr)
        eng::LogError(
            fmt::format("---AIInputController---mAICharacter is null----withId{0}----", aiId));
}

void AIGuideController::InitializeInputController(const std::shared_ptr<CharacterSystem>& system) {
    mCharacterSystem = system;
    // mSelf is read only through Self(), which checks the weak pointer first, so it is not used
    // once the fighter is gone.
    mSelf = system.get();
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    mTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    mRole = system ? system->RoleCfg() : nullptr;
    if (view != nullptr && mRole != nullptr &&
        mRole->NormalAtkType == cfg::Ferrowick::NormalAtkType::ReleaseLaunch) {
        auto& helper = view->GetObject().AddComponent<AIShotHelper>();
        helper.InitializeHelper(system);
    }
    mNavMeshAgent = eng::Ref<eng::NavAgent>(
        view != nullptr ? view->GetObject().GetComponent<eng::NavAgent>() : nullptr);
    mLastPos = MyPosition();
    curSkillCd = system && system->SkillCfg() != nullptr ? system->SkillCfg()->Cd : 0.f;
}

glm::vec3 AIGuideController::MyPosition() const {
    const eng::Transform* transform = mTransform.Get();
    return transform != nullptr ? transform->Position() : glm::vec3(0.f);
}

void AIGuideController::OnFrame() {
    if (isDiabled)
        return;
    eng::Engine* engine = eng::Engine::Current();
    const float dt = engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    mMStateTimeDelat += dt;
    // The time is not reset here, so once it is past 0.1 s each frame sets Patrol again.
    if (mMStateTimeDelat > kPatrolAfter)
        mCurState = AICombatState::Patrol;
    // Starts at 3 s, so the first choice waits that long unless OnDamage sets the timer. Overshoot
    // is not carried over: with 0.2 s frames a refill of 0.5 runs 0.3, 0.1, -0.1, and the next
    // choice comes after 0.6 s.
    mLockTargetTime -= dt;
    if (mLockTargetTime < 0.f) {
        if (mCurState != AICombatState::None)
            mLockTargetTime = kTargetInterval;
        ChooseTarget();
    }
}

void AIGuideController::ChooseTarget() {
    const CharacterSystem* self = Self();
    // Without its row the bot has no view distance or aim to choose with: it stays passive.
    if (self == nullptr || mAICharacter == nullptr) {
        mTargetCharacter.reset();
        mShotJoy = glm::vec2(0.f);
        return;
    }
    glm::vec3 aim(0.f);
    std::shared_ptr<CharacterSystem> target = AITargetChoice::GetShotEnemy(
        *self, MyPosition(), *mAICharacter, kHighestTargetId, aim, mWarnedAimAccuracy);
    if (target) {
        // Mostly the same enemy again: keep the reference rather than take a new one.
        if (mTargetCharacter.owner_before(target) || target.owner_before(mTargetCharacter))
            mTargetCharacter = target;
        // The stick lies in the ground plane, so world x and z become its x and y and the height
        // is dropped.
        mShotJoy = {aim.x, aim.z};
        return;
    }
    mTargetCharacter.reset();
    mCurState = AICombatState::Patrol;
    const glm::vec3 position = MyPosition();
    const glm::vec3 walked = position - mLastPos;
    const float length = glm::length(walked);
    // With no enemy the bot aims the way it has moved since mLastPos, which is updated only on
    // this path and at initialisation. A move of (3, 0, 4) has length 5 and gives (0.6, 0.8); a
    // bot that stood still gets a zero stick, which also avoids dividing by zero.
    mShotJoy =
        length <= kAimEpsilon ? glm::vec2(0.f) : glm::vec2(walked.x / length, walked.z / length);
    mLastPos = position;
}

InputData AIGuideController::GetInputData() {
    InputData out;
    const CharacterSystem* self = Self();
    if (self == nullptr || self->CurHp() <= 0)
        return out;
    out.ShotJoy = mShotJoy;
    out.AIMoveTarget = mMoveTarget;
    // There is no separate trigger: a stick that is not practically zero also means fire.
    if (glm::dot(mShotJoy, mShotJoy) >= kShootingAim2)
        out.NewOptMask |= 1 << StaticValue::NewOptMaskShoting;
    out.SkillAngle = 0.f;
    return out;
}

void AIGuideController::DisableController(glm::vec3 bornPosition, glm::quat bornRotation) {
    isDiabled = true;
    // The agent is halted and switched off first, so it is not live while the bot is put back at
    // its birth spot.
    if (eng::NavAgent* agent = mNavMeshAgent.Get();
        agent != nullptr && agent->IsActiveAndEnabled()) {
        agent->SetStopped(true);
        agent->ResetPath();
        agent->SetVelocity(glm::vec3(0.f));
        agent->SetEnabled(false);
    }
    if (eng::Transform* transform = mTransform.Get()) {
        transform->SetPosition(bornPosition);
        transform->SetRotation(bornRotation);
    }
    mMStateTimeDelat = 0.f;
    mCurState = AICombatState::None;
}

void AIGuideController::EnableController() {
    isDiabled = false;
    if (eng::NavAgent* agent = mNavMeshAgent.Get()) {
        // Off and on again, so that the agent is switched on afresh even if it was already
        // enabled.
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
    mMStateTimeDelat = 0.f;
    mCurState = AICombatState::Patrol;
}

// The beginner match has no pause for its bots.
void AIGuideController::Pause(bool) {}

void AIGuideController::OnDamage(int atkerId) {
    const std::shared_ptr<CharacterSystem> self = mCharacterSystem.lock();
    if (!self || mAICharacter == nullptr || !CombatLogicSingleton::isInstanceAlive())
        return;
    std::shared_ptr<CharacterSystem> attacker =
        CombatLogicSingleton::Instance().GetCharacterSystem(atkerId);
    if (!attacker || attacker->MCamp == self->MCamp)
        return;
    if (!Utils::IsInRate(mAICharacter->StrickBackRate))
        return;
    mTargetCharacter = attacker;
    // Holds off ChooseTarget for this long, so the attacker stays locked until then unless another
    // hit replaces it.
    mLockTargetTime = mAICharacter->LockTargetInterval;
}

int AIGuideController::LockedTargetId() const {
    const auto target = mTargetCharacter.lock();
    return target ? target->MId : 0;
}

}  // namespace Marrowfen::Quillory
