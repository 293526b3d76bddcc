/*
 * Turns a personality row and the state of the match into one bot's input. The row is parsed into
 * condition groups, the groups drive a small state machine, and the state selects the walk target,
 * the pace of target searches and the dive check. The step methods leave their results in member
 * fields, and GetInputData later packs those fields into an InputData and runs the skill sequence
 * on top. Several steps are paced by countdowns, so zeroing a countdown in one step makes a later
 * step act in the same frame. A fighter must be attached and a non-null row set before the step
 * methods run, because some read the row unchecked.
 */
#include "Hotfix/GameLogic/Combat/AI/AIBaseController.h"

#include <cmath>
#include <optional>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/AI/AIMatchFighters.h"
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int Bit(int n) {
    return 1 << n;
}
// A delay after enabling, not a period: ReevaluateState adds to its counter without winding it
// back, and enabling or disabling the controller zeroes it.
constexpr float kReevaluateAfter = 0.1f;
constexpr float kMoveCheckInterval = 1.f;
constexpr float kPatrolTargetInterval = 0.5f;
constexpr float kPursuitInterval = 2.f;
constexpr float kAimEpsilon = 1e-5f;
// The square of kAimEpsilon, so a dot product can be compared without a square root: an aim of
// length 0.00001 or more counts as shooting.
constexpr float kShootingAim2 = 1e-10f;
constexpr int kDiveMask = 1 << StaticValue::NewOptMaskDivePressing;

}  // namespace

// A null row is stored but nothing is parsed, so groups from an earlier row stay in the map. The
// row is kept as a raw pointer and must outlive its use here.
void AIBaseController::SetAIInfo(const cfg::Ferrowick::AICharacter* aiInfo) {
    mAICharacter = aiInfo;
    if (aiInfo == nullptr)
        return;
    parseConditions();
    // The play state is sampled once, here. GetInputData tests this copy, so a later change of
    // play state is not noticed until the row is set again.
    mCurPlayType = CombatLogicSingleton::isInstanceAlive()
                       ? CombatLogicSingleton::Instance().playState
                       : GamePlayStateType::None;
    mCombatBoxMask = Bit(StaticValue::LAYER_COMBATBOX);
    mCombatDropItemMask = Bit(StaticValue::LAYER_COMBATDROPITEM);
}

// Dereferences mAICharacter without a test; SetAIInfo calls it after ruling out null. Each judge
// type gets an entry, so Judge finds a group for all seven once this has run.
void AIBaseController::parseConditions() {
    mConditionDic.clear();
    const cfg::Ferrowick::AICharacter& row = *mAICharacter;
    mConditionDic[EConditionJudgeType::EnterEscape] = AIConditions::ParseGroup(row.EscapeCondition);
    mConditionDic[EConditionJudgeType::ExitEscape] =
        AIConditions::ParseGroup(row.EscapeExitCondition);
    mConditionDic[EConditionJudgeType::EscapeDive] =
        AIConditions::ParseGroup(row.EscapeDiveCondition);
    mConditionDic[EConditionJudgeType::EnterStandoff] =
        AIConditions::ParseGroup(row.StandoffCondition);
    mConditionDic[EConditionJudgeType::StandoffSkill] =
        AIConditions::ParseGroup(row.StandoffSkillCondintion);
    mConditionDic[EConditionJudgeType::StandoffDive] =
        AIConditions::ParseGroup(row.StandoffDiveCondition);
    mConditionDic[EConditionJudgeType::PatrolDive] =
        AIConditions::ParseGroup(row.PatrolDiveCondition);
}

// Built afresh for each check, so the conditions see current health and position. Without a
// fighter the identity and health fields keep their defaults, and without a row or role the
// matching distance is 0.
AIConditions::Context AIBaseController::ConditionContext() const {
    AIConditions::Context context;
    context.fighters = mFighterSource != nullptr ? mFighterSource : &MatchFighters();
    if (CharacterSystem* self = Self()) {
        context.self.id = self->MId;
        context.self.camp = self->MCamp;
        context.self.curHp = self->CurHp();
        context.self.maxHp = self->MaxHp();
        context.self.dead = self->IsDead();
    }
    context.self.position = MyPosition();
    context.viewDistance = mAICharacter != nullptr ? mAICharacter->AIViewDistance : 0.f;
    context.skillDistance = mRole != nullptr ? mRole->AISkillDistance : 0.f;
    return context;
}

bool AIBaseController::isConditionGroupValid(const ConditionGroup& group) const {
    return AIConditions::IsGroupValid(group, ConditionContext());
}

bool AIBaseController::isConditionListValid(const ConditionList& list) const {
    return AIConditions::IsListValid(list, ConditionContext());
}

bool AIBaseController::isConditionItemValid(const ConditionItem& item) const {
    return AIConditions::IsItemValid(item, ConditionContext());
}

// A type with no parsed group counts as not holding, so a bot without a personality cannot enter a
// state or start a skill through its conditions.
bool AIBaseController::Judge(EConditionJudgeType type) const {
    const auto it = mConditionDic.find(type);
    return it != mConditionDic.end() && isConditionGroupValid(it->second);
}

// Accepts a null fighter: the references are then empty and the position reads as the origin. The
// transform must be taken before mLastPos, since MyPosition reads through it.
void AIBaseController::InitializeInputController(const std::shared_ptr<CharacterSystem>& system) {
    mCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    mTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    mRole = system ? system->RoleCfg() : nullptr;
    if (view != nullptr && mRole != nullptr &&
        mRole->NormalAtkType == cfg::Ferrowick::NormalAtkType::ReleaseLaunch) {
        // A fighter that fires on release gets an AIShotHelper on its view object. Each call with
        // such a role adds another component.
        auto& helper = view->GetObject().AddComponent<AIShotHelper>();
        helper.InitializeHelper(system);
    }
    mNavMeshAgent = eng::Ref<eng::NavAgent>(
        view != nullptr ? view->GetObject().GetComponent<eng::NavAgent>() : nullptr);
    // Starts the walk measurement at the present spot; otherwise the first AimAlongWalk would take
    // the distance from the old position as a step.
    mLastPos = MyPosition();
    // The skill starts on a full cooldown, so a bot cannot cast the moment it appears.
    curSkillCd = system && system->SkillCfg() != nullptr ? system->SkillCfg()->Cd : 0.f;
}

// Besides reading the fields it advances the skill sequence, so call it once per frame: a second
// call would move a cast from preparing to release early. An arena match, a dead or absent fighter
// and a pause all give a default InputData and leave the sequence where it was.
InputData AIBaseController::GetInputData() {
    const eng::PartScope part(MatchParts::Bots);
    InputData out;
    CharacterSystem* self = Self();
    if (mCurPlayType == GamePlayStateType::Arena || self == nullptr || self->CurHp() <= 0 ||
        isPause)
        return out;
    out.ShotJoy = mShotJoy;
    out.AIMoveTarget = mMoveTarget;
    if (glm::dot(mShotJoy, mShotJoy) >= kShootingAim2)
        out.NewOptMask |= Bit(StaticValue::NewOptMaskShoting);
    if (mCurState == AICombatState::Standoff && mAICharacter != nullptr) {
        out.SkillJoy = mShotJoy;
        // A cast needs the Standoff state and an elapsed cooldown. If the bot leaves Standoff
        // halfway, mInSkillState stays set and the cast resumes from the same stage when it comes
        // back.
        if (curSkillCd <= 0.f) {
            if (!mInSkillState && mSkillCheckTime <= 0.f &&
                Judge(EConditionJudgeType::StandoffSkill)) {
                const bool begin = Utils::IsInRate(mAICharacter->SkillRate);
                // The wait is set whether or not the roll succeeded. Without it a failed roll
                // would be repeated on each call and SkillRate would soon be as good as certain.
                mSkillCheckTime = mAICharacter->SkillCheckInterval;
                if (begin) {
                    mInSkillState = true;
                    mSklillJoyPressed = true;
                }
            }
            if (mInSkillState) {
                // Shared release step: it raises the start flag, returns the input stage to None
                // for the next cast and restarts the cooldown from the skill row.
                const auto endCast = [&] {
                    mSkillInputType = ESkillInputType::None;
                    out.NewOptMask |= Bit(StaticValue::NewOptMaskSkillStart);
                    mInSkillState = false;
                    curSkillCd = self->SkillCfg() != nullptr ? self->SkillCfg()->Cd : 0.f;
                };
                const bool autoShot =
                    mRole != nullptr &&
                    mRole->NormalAtkType == cfg::Ferrowick::NormalAtkType::AutoShot;
                // An auto-shot fighter takes two calls, prepare and then release, and leaves
                // SkillAngle untouched because it does not aim the skill.
                if (autoShot) {
                    if (mSkillInputType == ESkillInputType::None) {
                        mSkillInputType = ESkillInputType::Prepare;
                        out.NewOptMask |= Bit(StaticValue::NewOptMaskSkillPreparing);
                    } else if (mSkillInputType == ESkillInputType::Prepare) {
                        endCast();
                    }
                } else if (mSklillJoyPressed) {
                    // The first call of an aimed cast prepares, fixes the angle and lets go of the
                    // press. With the press cleared, the next call falls to the last branch and
                    // releases.
                    if (mSkillInputType == ESkillInputType::None) {
                        mSkillInputType = ESkillInputType::Prepare;
                        out.NewOptMask |= Bit(StaticValue::NewOptMaskSkillPreparing);
                    }
                    glm::vec3 aim(mShotJoy.x, 0.f, mShotJoy.y);
                    // With no usable aim the angle would be meaningless, so the direction the
                    // fighter faces stands in.
                    if (glm::length(aim) < kAimEpsilon && mTransform.Get() != nullptr)
                        aim = mTransform.Get()->Forward();
                    // Degrees clockwise from +z towards +x, brought into 0 to 360 and cut to a
                    // whole number. An aim of (-1, 0, 0) gives -90 and so 270; (1, 0, 1) gives 45.
                    float angle = glm::degrees(std::atan2(aim.x, aim.z));
                    if (angle < 0.f)
                        angle += 360.f;
                    SkillAngle = std::trunc(angle);
                    mSklillJoyPressed = false;
                } else if (mSkillInputType == ESkillInputType::Prepare) {
                    endCast();
                }
            }
        }
    }
    // Sent on each call until a later dive check changes it, so diving behaves as a held button
    // and not as a single press.
    out.NewOptMask |= mDiveMask;
    out.SkillAngle = SkillAngle;
    return out;
}

// The agent is stopped, its path dropped and its velocity cleared before it is switched off, so no
// old movement is left over. In state None a fired move timer leaves the walk target alone.
void AIBaseController::DisableController(glm::vec3, glm::quat) {
    isDiabled = true;
    if (eng::NavAgent* agent = mNavMeshAgent.Get();
        agent != nullptr && agent->IsActiveAndEnabled()) {
        agent->SetStopped(true);
        agent->ResetPath();
        agent->SetVelocity(glm::vec3(0.f));
        agent->SetEnabled(false);
    }
    mMStateTimeDelta = 0.f;
    mCurState = AICombatState::None;
}

// Patrol applies at once, and the zeroed counter keeps the conditions from being judged until more
// than 0.1 seconds have been added.
void AIBaseController::EnableController() {
    isDiabled = false;
    if (eng::NavAgent* agent = mNavMeshAgent.Get()) {
        // Re-attaches where the fighter was born, with a clear stopped flag and no path.
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
    mMStateTimeDelta = 0.f;
    mCurState = AICombatState::Patrol;
}

void AIBaseController::Pause(bool paused) {
    isPause = paused;
    if (eng::NavAgent* agent = mNavMeshAgent.Get()) {
        // The stopped flag is written only while the agent is enabled and on the mesh. On resuming
        // after a pause the agent is still disabled, so this is skipped and SetEnabled brings it
        // back.
        if (agent->Enabled() && agent->IsOnNavMesh())
            agent->SetStopped(paused);
        agent->SetEnabled(!paused);
    }
}

// Makes the attacker the new target at the row's StrickBackRate. Unknown attackers and team mates
// are ignored, so friendly fire does not turn a bot on its own camp.
void AIBaseController::OnDamage(int atkerId) {
    CharacterSystem* self = Self();
    if (self == nullptr || mAICharacter == nullptr || !CombatLogicSingleton::isInstanceAlive())
        return;
    std::shared_ptr<CharacterSystem> attacker =
        CombatLogicSingleton::Instance().GetCharacterSystem(atkerId);
    if (!attacker || attacker->MCamp == self->MCamp)
        return;
    if (!Utils::IsInRate(mAICharacter->StrickBackRate))
        return;
    mTargetCharacter = attacker;
    // Filling the countdown holds off ChooseTarget, which would otherwise replace the attacker at
    // its next search.
    mLockTargetTime = mAICharacter->LockTargetInterval;
}

int AIBaseController::LockedTargetId() const {
    const auto target = mTargetCharacter.lock();
    return target ? target->MId : 0;
}

// Zero without an engine, which leaves the countdowns standing still.
float AIBaseController::FrameDelta() const {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
}

glm::vec3 AIBaseController::MyPosition() const {
    eng::Transform* transform = mTransform.Get();
    return transform != nullptr ? transform->Position() : glm::vec3(0.f);
}

void AIBaseController::SetStoppingDistance(float distance) {
    if (eng::NavAgent* agent = mNavMeshAgent.Get())
        agent->SetStoppingDistance(distance);
}

void AIBaseController::ReevaluateState(float dt) {
    mMStateTimeDelta += dt;
    if (!(mMStateTimeDelta > kReevaluateAfter))
        return;
    // ChooseTarget acts once its countdown is below zero, so zeroing it here brings a fresh search
    // in the same frame when the frame time is positive.
    const auto lock = [this] { mLockTargetTime = 0.f; };
    if (mCurState == AICombatState::Escape) {
        if (Judge(EConditionJudgeType::EnterStandoff)) {
            lock();
            mCurState = AICombatState::Standoff;
        } else {
            mCurState = AICombatState::Patrol;
        }
        return;
    }
    // Escape is judged ahead of Standoff and wins when both groups hold. A bot already escaping
    // does not reach this test; the branch above has moved it to Standoff or Patrol.
    if (Judge(EConditionJudgeType::EnterEscape)) {
        lock();
        mCurState = AICombatState::Escape;
        CharacterSystem* self = Self();
        if (self != nullptr)
            self->SetEscape(true);
        if (Judge(EConditionJudgeType::ExitEscape)) {
            lock();
            mCurState = AICombatState::Patrol;
            if (self != nullptr)
                self->SetEscape(false);
        }
        return;
    }
    if (mCurState == AICombatState::Standoff) {
        mCurState = AICombatState::Patrol;
        return;
    }
    if (Judge(EConditionJudgeType::EnterStandoff)) {
        lock();
        mCurState = AICombatState::Standoff;
    } else {
        mCurState = AICombatState::Patrol;
    }
}

// Returns true when the timer has fired and the bot has also arrived. The timer is refilled before
// the arrival test, so a bot still walking is asked again after another second and keeps its
// present target.
bool AIBaseController::UpdateMoveTarget(float dt, glm::vec3 patrolCentre, float patrolRadius) {
    mMoveCheckDeltaTime -= dt;
    if (!(mMoveCheckDeltaTime < 0.f))
        return false;
    mMoveCheckDeltaTime = kMoveCheckInterval;
    if (!_isAtDestination())
        return false;
    switch (mCurState) {
        case AICombatState::Escape:
            mMoveTarget = getEscapePos();
            SetStoppingDistance(1.f);
            break;
        case AICombatState::Standoff:
            mMoveTarget = getStandoffPos();
            SetStoppingDistance(1.f);
            break;
        case AICombatState::Patrol:
            // mMoveTarget is passed by reference and rewritten by the call; the returned point is
            // kept so that _isAtDestination can see when it is swallowed by the poison.
            mMovePointInfo = NextPatrolPoint(mMoveTarget, patrolCentre, patrolRadius);
            SetStoppingDistance(1.f);
            break;
        case AICombatState::None:
            break;
    }
    return true;
}

std::shared_ptr<PatrolPointInfo> AIBaseController::NextPatrolPoint(glm::vec3& position,
                                                                   glm::vec3 centre, float radius) {
    // Without a manager the spot is drawn within 1 unit of the centre on x and z, then snapped to
    // the mesh. The null return means arrival is judged by the agent alone. The warning is given
    // once per bot.
    if (PatrolPointManager* manager = PatrolPointManager::Instance())
        return manager->GetPatrolPoint(position, centre, radius);
    if (!mWarnedNoPatrolPoints) {
        mWarnedNoPatrolPoints = true;
        eng::LogWarning("The scene has no patrol points: bots walk around the centre.");
    }
    const float x = ProfileServices::RandomRange(centre.x - 1.f, centre.x + 1.f);
    const float z = ProfileServices::RandomRange(centre.z - 1.f, centre.z + 1.f);
    position = {x, centre.y, z};
    PatrolPointManager::SnapToNavMesh(position);
    return nullptr;
}

// There are three outcomes: the countdown is still running (false, chose false), a target was
// found and aimed at (true, chose true), or the search came up empty (false, chose true). A caller
// should supply its own aim just in the last case, or it would overwrite a valid aim between
// searches.
bool AIBaseController::ChooseTarget(float dt, bool& chose) {
    chose = false;
    mLockTargetTime -= dt;
    if (!(mLockTargetTime < 0.f))
        return false;
    if (mCurState == AICombatState::Patrol || mCurState == AICombatState::Escape)
        mLockTargetTime = kPatrolTargetInterval;
    else if (mCurState == AICombatState::Standoff)
        mLockTargetTime = mAICharacter->LockTargetInterval;
    chose = true;
    glm::vec3 aim(0.f);
    std::shared_ptr<CharacterSystem> target = getShotEnemy(aim);
    if (target) {
        mTargetCharacter = target;
        mShotJoy = {aim.x, aim.z};
        return true;
    }
    mTargetCharacter.reset();
    // With nobody to face, Standoff makes no sense, so an empty search drops the bot to Patrol,
    // even from Escape.
    mCurState = AICombatState::Patrol;
    return false;
}

// Measures the walk since the previous call, not the previous frame. The length includes height,
// so on a slope the flat aim is shorter than 1. A step of (0.03, 0, 0.04) has length 0.05 and
// gives an aim of (0.6, 0.8).
void AIBaseController::AimAlongWalk(bool forwardWhenStill) {
    const glm::vec3 position = MyPosition();
    const glm::vec3 walked = position - mLastPos;
    const float length = glm::length(walked);
    if (forwardWhenStill && walked.x == 0.f && walked.z == 0.f) {
        const glm::vec3 forward =
            mTransform.Get() != nullptr ? mTransform.Get()->Forward() : glm::vec3(0.f);
        mShotJoy = {forward.x, forward.z};
    } else if (length <= kAimEpsilon) {
        mShotJoy = glm::vec2(0.f);
    } else {
        mShotJoy = {walked.x / length, walked.z / length};
    }
    mLastPos = position;
}

// Chases a living, escaping target that has got beyond standoff range but is still within view.
// The countdown runs only while such a target is held, and it is refilled only when a chase
// begins, so a missed roll is tried again on the next call.
void AIBaseController::UpdatePursuit(float dt) {
    if (mCurState != AICombatState::Standoff)
        return;
    const std::shared_ptr<CharacterSystem> target = mTargetCharacter.lock();
    PlayerView* view = target ? target->MPlayerView() : nullptr;
    if (view == nullptr || target->IsDead() || !target->IsEscape())
        return;
    mPursuitTime -= dt;
    if (mPursuitTime > 0.f)
        return;
    const glm::vec3 at = view->GetTransform().Position();
    const float d = glm::distance(at, MyPosition());
    if (!(d < mAICharacter->AIViewDistance) || mRole == nullptr ||
        !(d > mRole->AIStandoffMaxDistance) || !Utils::IsInRate(mAICharacter->PursuitRate))
        return;
    mPursuitTime = kPursuitInterval;
    // Holds the same target for another full interval, so the chase is not cut short by a new
    // search.
    mLockTargetTime = mAICharacter->LockTargetInterval;
    mMoveTarget = at;
    // Stops at the near edge of the standoff range, close enough to attack again.
    SetStoppingDistance(mRole->AIStandoffMinDistance);
}

void AIBaseController::UpdateSkillAndDive(float dt) {
    if (mSkillCheckTime > 0.f)
        mSkillCheckTime -= dt;
    // The countdown must be above zero to run, so a DiveCheckInterval of zero or less ends dive
    // checks after the first one.
    if (!(mDiveCheckTime > 0.f))
        return;
    mDiveCheckTime -= dt;
    if (mDiveCheckTime > 0.f)
        return;
    std::optional<EConditionJudgeType> group;
    if (mCurState == AICombatState::Escape)
        group = EConditionJudgeType::EscapeDive;
    else if (mCurState == AICombatState::Standoff)
        group = EConditionJudgeType::StandoffDive;
    else if (mCurState == AICombatState::Patrol)
        group = EConditionJudgeType::PatrolDive;
    // The dive flag follows the state's group: it is raised when the group holds and cleared when
    // it does not. In state None no group is chosen and the flag stays as it was.
    if (group) {
        const bool holds = Judge(*group);
        if (mDiveMask != 0 && !holds)
            mDiveMask = 0;
        else if (mDiveMask == 0 && holds)
            mDiveMask = kDiveMask;
    }
    mDiveCheckTime = mAICharacter->DiveCheckInterval;
}

}  // namespace Marrowfen::Quillory
