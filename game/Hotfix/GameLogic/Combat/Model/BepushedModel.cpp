/*
 * Moves a pushed fighter along its navigation agent and finishes on arrival. While idle it polls
 * for the push buff and wishes to start when it is there; a birth that has just ended is a second
 * way in. Starting turns the agent on, and each running update then checks how far it has come.
 */
#include "Hotfix/GameLogic/Combat/Model/BepushedModel.h"

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Model/AgentWalk.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "engine/nav/nav_agent.h"

namespace Marrowfen::Quillory {

namespace {
constexpr int kMoveParamPeriod = 10;
}

BepushedModel::BepushedModel(std::weak_ptr<CharacterSystem> system)
    : BaseCombatModel(std::move(system)) {
    // Container kind: while running it votes for every candidate, so a push does not block other
    // models.
    mType = EModelType::Bepushed;
    mBlend = EBlendType::Container;
    mPriority = 4;
    mState = EModelState::None;
}

void BepushedModel::InternalStart() {
    mState = EModelState::Running;
    // Restarting the count makes the first update of every push set the Move parameter.
    frames_ = 0;
    if (std::shared_ptr<CharacterSystem> system = System())
        if (eng::NavAgent* agent = FighterAgent(*system))
            agent->SetEnabled(true);
}

EModelStateChangeType BepushedModel::InternalUpdate(float /*tick*/) {
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return EModelStateChangeType::None;
    if (mState == EModelState::None || mState == EModelState::Disable)
        return system->HasBuff(kBepushedBuffId) ? EModelStateChangeType::Start
                                                : EModelStateChangeType::None;
    if (mState != EModelState::Running)
        return EModelStateChangeType::None;
    // Sets Move on updates 0, 10, 20 and so on, which restores it within ten updates if another
    // model clears it.
    if (frames_++ % kMoveParamPeriod == 0)
        SetAnimatorBoolParam(StaticValue::Move, true);
    eng::NavAgent* agent = FighterAgent(*system);
    // Without an agent there is nothing to wait for, so the push ends at once instead of running
    // forever.
    if (agent == nullptr || AgentArrived(*agent)) {
        if (agent != nullptr)
            agent->SetStopped(true);
        return EModelStateChangeType::Finish;
    }
    return EModelStateChangeType::None;
}

void BepushedModel::InternalEnd() {
    mState = EModelState::Disable;
}

bool BepushedModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                     EModelStateChangeType& wish) {
    wish = EModelStateChangeType::None;
    // Replaces the common end rule: while running, this model does not finish because a death or
    // birth was reported.
    if (mState == EModelState::Running)
        return false;
    for (const BaseCombatModel* model : changed)
        if (model->MType() == EModelType::Born && model->MState() == EModelState::Disable) {
            wish = EModelStateChangeType::Start;
            return true;
        }
    return false;
}

}  // namespace Marrowfen::Quillory
