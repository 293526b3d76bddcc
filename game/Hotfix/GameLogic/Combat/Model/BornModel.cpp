/*
 * Brings a fighter into play and hands control back to it. Starting resets the animator, shows the
 * birth effect, revives the fighter and, from the second birth on, attaches the role's born buffs;
 * the next update wishes to finish, and the end enables the input controller. Rebirth is driven by
 * the death model: its end is the change this model waits for, in the modes that allow it.
 */
#include "Hotfix/GameLogic/Combat/Model/BornModel.h"

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "SDK/Event/EventCenter.h"

namespace Marrowfen::Quillory {

BornModel::BornModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Born;
    mBlend = EBlendType::Disabled;
    mPriority = 1;
    mState = EModelState::None;
}

void BornModel::InternalStart() {
    std::shared_ptr<CharacterSystem> system = System();
    if (!system) {
        // Running is set even without a fighter, so the next update can still finish the model
        // instead of leaving it stuck.
        mState = EModelState::Running;
        return;
    }
    GameBase::EventCenter::Instance().SendEvent<int>(EventId::ShowBornEffect, system->MId);
    mState = EModelState::Running;
    // Clears movement and skill state left from before the death; the trigger is reset too, as one
    // still pending would fire a skill animation after the birth.
    SetAnimatorBoolParam(StaticValue::Move, false);
    SetAnimatorBoolParam(StaticValue::Skill, false);
    ResetAnimatorTrigger(StaticValue::AT_Skill);
    PlayerView* view = system->MPlayerView();
    if (view != nullptr && system->roleCfg != nullptr && !system->roleCfg->BornEft.empty())
        EffectManager::Instance()
            .ShowEffectAtPositionAsync(system->roleCfg->BornEft, system->MCamp, view->MBormPos,
                                       glm::vec3(1.f))
            .Forget();
    if (system->IsLocalPlayer)
        GameBase::EventCenter::Instance().SendEvent<bool>(EventId::ForbidCombatOperation, false);
    system->Revive();
    // The first birth only clears the flag. Later ones attach each buff in BornBuff, after Revive
    // has run.
    if (isFirst) {
        isFirst = false;
    } else if (system->roleCfg != nullptr) {
        for (int buffId : system->roleCfg->BornBuff)
            system->AttachBuff(system->MId, buffId);
    }
}

EModelStateChangeType BornModel::InternalUpdate(float /*tick*/) {
    // Finishes on its first running update, and never wishes to start from here: starts come from
    // the reaction to a death or from outside.
    return mState == EModelState::Running ? EModelStateChangeType::Finish
                                          : EModelStateChangeType::None;
}

void BornModel::InternalEnd() {
    mState = EModelState::Disable;
    // Counterpart of the death model's DisableController call. It waits for the end of the birth,
    // so input stays off while the birth runs.
    if (std::shared_ptr<CharacterSystem> system = System())
        if (IInputController* controller = system->MInputController())
            controller->EnableController();
}

bool BornModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                 EModelStateChangeType& wish) {
    wish = EModelStateChangeType::None;
    // A birth already prepared or running is not asked for again.
    if (mState != EModelState::None && mState != EModelState::Disable)
        return false;
    bool deathEnded = false;
    for (const BaseCombatModel* model : changed)
        if (model->MType() == EModelType::Dead && model->MState() == EModelState::Disable)
            deathEnded = true;
    // The mode is asked only when a death has just ended: most frames report nothing.
    if (!deathEnded || !CombatLogicSingleton::isInstanceAlive())
        return false;
    const GamePlayStateType mode = CombatLogicSingleton::Instance().playState;
    // In Combat, Arena and Guide a finished death leads to a birth; in any other mode, such as
    // Brawl, no wish is made and the fighter stays down.
    if (mode != GamePlayStateType::Combat && mode != GamePlayStateType::Arena &&
        mode != GamePlayStateType::Guide)
        return false;
    wish = EModelStateChangeType::Start;
    return true;
}

}  // namespace Marrowfen::Quillory
