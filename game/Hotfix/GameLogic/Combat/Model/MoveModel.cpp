/*
 * Turns a fighter's input into movement. The update asks to start on a non-zero stick or bot
 * target, then moves the local player's capsule or steers a bot's agent, and asks to finish when
 * the stick rests or the agent stops. The speed is stored rather than looked up each frame: buff
 * events and reports of dive or skill changes call RefreshSpeed, which picks it from the fighter's
 * attributes. The listener added in the constructor is removed in onRelease.
 */
#include "Hotfix/GameLogic/Combat/Model/MoveModel.h"

#include <glm/gtx/norm.hpp>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_mover.h"

namespace Marrowfen::Quillory {

namespace {

// Compared with the length of the whole vector and so small that it filters only an input
// practically at zero, not a light tilt.
constexpr float kStickDeadZone = 0.00001f;
// A bot's target is snapped to the mesh within this distance (m).
constexpr float kSnapDistance = 2.f;
// Destinations closer than 0.01 m to the current one are not sent again.
constexpr float kSameDestinationSqr = 0.0001f;
constexpr int kMoveParamPeriod = 10;
const std::string kMoveGuideStep = "01_完成移动动作";

bool InGuide() {
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().playState == GamePlayStateType::Guide;
}

}  // namespace

MoveModel::MoveModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Move;
    mBlend = EBlendType::Container;
    mPriority = 8;
    mState = EModelState::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (PlayerView* view = fighter->MPlayerView()) {
        mCharacterController = view->GetObject().GetComponent<eng::CharacterMover>();
        mNavMeshAgent = view->GetObject().GetComponent<eng::NavAgent>();
        // The local player walks on its capsule, so its agent is switched off; while it is off,
        // EnabledAgent returns null for it.
        if (fighter->IsLocalPlayer)
            if (eng::NavAgent* agent = mNavMeshAgent.Get())
                agent->SetEnabled(false);
    }
    // Comes after the agent lookup, so that a bot's enabled agent receives the normal speed from
    // the beginning.
    SetCurMoveSpeed(fighter->MAttribute.NormalMoveSpeed);
    mGroup.Add<CombatEventDefine::OnAttributeValueChangedByBuff>(
        ENG_METHOD(this, &MoveModel::OnAttributeChanged));
}

// Treats a missing and a switched-off agent alike, so callers need only one null test before
// steering.
eng::NavAgent* MoveModel::EnabledAgent() const {
    eng::NavAgent* agent = mNavMeshAgent.Get();
    return agent != nullptr && agent->Enabled() ? agent : nullptr;
}

void MoveModel::SetCurMoveSpeed(float speed) {
    _mCurMvoeSpeed = speed;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (fighter && !fighter->IsLocalPlayer)
        if (eng::NavAgent* agent = EnabledAgent())
            agent->SetSpeed(speed);
}

void MoveModel::RefreshSpeed() {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    const CombatAttributes& current = fighter->MAttribute;
    // The order decides: with a dive and a skill both running, the dive speed wins.
    if (fighter->IsModelRunning(EModelType::Dive))
        SetCurMoveSpeed(current.DiveMoveSpeed);
    else if (fighter->IsModelRunning(EModelType::Skill))
        SetCurMoveSpeed(current.SkillMoveSpeed);
    else
        SetCurMoveSpeed(current.NormalMoveSpeed);
}

void MoveModel::OnAttributeChanged(const CombatEventDefine::OnAttributeValueChangedByBuff&) {
    RefreshSpeed();
}

void MoveModel::TrySetNavMeshDestination(glm::vec3 target) {
    eng::NavAgent* agent = EnabledAgent();
    if (agent == nullptr)
        return;
    glm::vec3 point = target;
    if (eng::Engine* engine = eng::Engine::Current()) {
        const eng::NavSampleHit hit = engine->Navigation().SamplePosition(target, kSnapDistance);
        if (hit.hit)
            point = hit.position;
    }
    // Both sides are squared: 0.01 m is 0.0001. A point 0.005 m from the current one gives
    // 0.000025 and is dropped, which spares the agent a new destination for a target that barely
    // moves.
    if (glm::distance2(point, _mCurMoveTarget) <= kSameDestinationSqr)
        return;
    _mCurMoveTarget = point;
    agent->SetDestination(point);
}

EModelStateChangeType MoveModel::InternalUpdate(float /*tick*/) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return EModelStateChangeType::None;
    const InputData& input = fighter->MInputData;
    switch (mState) {
        case EModelState::None:
        case EModelState::Disable:
            if (fighter->IsLocalPlayer)
                return glm::length(input.MoveJoy) > kStickDeadZone ? EModelStateChangeType::Start
                                                                   : EModelStateChangeType::None;
            // A target of zero length stands for no target, so a bot does not set off while
            // AIMoveTarget is still zero.
            return glm::length(input.AIMoveTarget) > kStickDeadZone ? EModelStateChangeType::Start
                                                                    : EModelStateChangeType::None;
        case EModelState::Prepare:
            return EModelStateChangeType::None;
        case EModelState::Running:
            break;
    }
    // Something else can clear the flag during a walk, as IdleModel does when it starts. Setting
    // it again whenever the frame count divides by 10 brings the walk animation back without a
    // call in each frame.
    if (eng::Engine* engine = eng::Engine::Current())
        if (engine->Clock().FrameCount() % kMoveParamPeriod == 0)
            SetAnimatorBoolParam(StaticValue::Move, true);
    if (fighter->IsLocalPlayer) {
        if (!hasSendMoveGuide && InGuide()) {
            hasSendMoveGuide = true;
            if (AnalyticsAgent::Instance != nullptr)
                AnalyticsAgent::Instance->LogNewGuideSceneProg(kMoveGuideStep);
        }
        if (glm::length(input.MoveJoy) <= kStickDeadZone)
            return EModelStateChangeType::Finish;
        // Without a capsule the walk stays running but neither moves nor updates its facing.
        eng::CharacterMover* mover = mCharacterController.Get();
        if (mover == nullptr)
            return EModelStateChangeType::None;
        const eng::PartScope part(MatchParts::Movement);
        // The stick's y becomes world z: speed 5 with a stick of (0.6, 0.8) passes (3, 0, 4). The
        // stick is not normalised, so half a tilt gives half the speed.
        mover->MoveWithGravity(_mCurMvoeSpeed * glm::vec3(input.MoveJoy.x, 0.f, input.MoveJoy.y));
    } else if (eng::NavAgent* agent = EnabledAgent()) {
        // Tested before a target is sent, so a stopped agent ends the walk instead of getting a
        // new destination.
        if (agent->IsStopped())
            return EModelStateChangeType::Finish;
        TrySetNavMeshDestination(input.AIMoveTarget);
    }
    fighter->UpdateLookAtRotationDirection(mPriority, input.MoveJoy);
    return EModelStateChangeType::None;
}

void MoveModel::InternalStart() {
    mState = EModelState::Running;
    SetAnimatorBoolParam(StaticValue::Move, true);
    SetAnimatorFloatParam(StaticValue::BackorForward, 0.f);
    SetAnimatorFloatParam(StaticValue::LeftorRight, 0.f);
    std::shared_ptr<CharacterSystem> fighter = System();
    // A bot gets its destination with the start itself, not only at the next running update.
    if (fighter && !fighter->IsLocalPlayer && EnabledAgent() != nullptr)
        TrySetNavMeshDestination(fighter->MInputData.AIMoveTarget);
}

void MoveModel::InternalEnd() {
    mState = EModelState::Disable;
    // Forgetting the target lets the next walk send the same destination again; otherwise the
    // distance test in TrySetNavMeshDestination would drop it.
    _mCurMoveTarget = glm::vec3(0.f);
    SetAnimatorBoolParam(StaticValue::Move, false);
    SetAnimatorFloatParam(StaticValue::BackorForward, 0.f);
    SetAnimatorFloatParam(StaticValue::LeftorRight, 0.f);
}

bool MoveModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                 EModelStateChangeType& wish) {
    // A birth or death reported while walking: the walk ends through its own update once the
    // input stops.
    if (BaseCombatModel::InternalOnOtherModelStateChanged(changed, wish)) {
        wish = EModelStateChangeType::None;
        return false;
    }
    wish = EModelStateChangeType::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return false;
    for (const BaseCombatModel* model : changed) {
        if (model->MType() == EModelType::Dive) {
            if (model->MState() == EModelState::Disable) {
                // RefreshSpeed asks the fighter which models are running, so the ended dive must
                // no longer count as running when this report arrives.
                RefreshSpeed();
                if (mState == EModelState::Running)
                    SetAnimatorBoolParam(StaticValue::Move, true);
            } else if (model->MState() == EModelState::Running) {
                RefreshSpeed();
            }
        } else if (model->MType() == EModelType::Skill) {
            if (model->MState() == EModelState::Running) {
                RefreshSpeed();
                // A skill with a move speed of exactly 0 roots the fighter and ends the walk; with
                // any other value the walk goes on at the skill's speed.
                if (mState == EModelState::Running && fighter->MAttribute.SkillMoveSpeed == 0.f) {
                    wish = EModelStateChangeType::Finish;
                    return true;
                }
            } else if (model->MState() == EModelState::Disable) {
                RefreshSpeed();
            }
        }
    }
    return false;
}

void MoveModel::onRelease() {
    mGroup.RemoveAllListener();
}

}  // namespace Marrowfen::Quillory
