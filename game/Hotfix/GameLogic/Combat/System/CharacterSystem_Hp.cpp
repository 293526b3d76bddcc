/*
 * Applies damage and healing and carries out the one-off consequences of a death. ChangeHp()
 * filters a change, stores it through SetCurHp() and, when hp reaches 0 for the first time since
 * the last revival, calls HandleDeath(). Revive() resets both death flags, which lets damage and
 * healing count again.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRoleLevel.h"
#include "SDK/Event/EventCenter.h"

// Hit points, death and revival. The death itself (animation, disabled input, the wait and the
// birth) is run by the death and birth models, which react to hp 0 on their own.

namespace Marrowfen::Quillory {

namespace {

constexpr int kKillCameraShake = 5;
constexpr float kReviveSeconds = 5.f;
const std::string kReviveSound = "revive5s001";

CombatLogicSingleton* Controller() {
    return CombatLogicSingleton::isInstanceAlive() ? &CombatLogicSingleton::Instance() : nullptr;
}

}  // namespace

void CharacterSystem::SetCurHp(int value) {
    if (mDisposed)
        return;
    // std::clamp needs an upper bound that is not below the lower one, hence the floor of 0 for
    // the maximum. Reaching 0 here sets no death flag; ChangeHp() does that.
    const int clamped = std::clamp(value, 0, std::max(mMaxHp, 0));
    if (clamped == curHp)
        return;
    curHp = clamped;
    if (PlayerView* view = MPlayerView())
        view->Health_OnValueChanged(curHp, mMaxHp);
}

// A dead fighter takes neither damage nor healing, so hp changes cannot bring it back. Healing
// leaves mAtkerId alone, so the last one to do damage stays on record for the kill.
void CharacterSystem::ChangeHp(int inAtkerId, int dmg) {
    if (mDisposed)
        return;
    if (dmg < 0) {
        if (HasBuff(kImmunityBuffId) || isDead)
            return;
        mAtkerId = inAtkerId;
        if (PlayerView* view = MPlayerView()) {
            view->StartFlash();
            view->StartShake();
        }
        if (IInputController* input = MInputController())
            input->OnDamage(inAtkerId);
    } else if (isDead) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(hpChangeLock);
        // Summed in 64 bits, since 2,000,000,000 hp plus a heal of 500,000,000 would overflow int.
        // SetCurHp() then limits the result to the maximum.
        const std::int64_t sum = static_cast<std::int64_t>(curHp) + dmg;
        SetCurHp(
            static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max())));
    }
    if (mDisposed)
        return;
    isDead = curHp == 0;
    if (curHp > 0 || hasSendDeadEvt)
        return;
    HandleDeath();
}

void CharacterSystem::HandleDeath() {
    // shared_from_this() throws unless a shared_ptr owns the fighter.
    CombatEventDefine::OnRoleDead::SendEventMessage(shared_from_this(),
                                                    levelCfg != nullptr ? levelCfg->Id : 0);
    CombatLogicSingleton* controller = Controller();
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    if (controller != nullptr)
        if (std::shared_ptr<CharacterSystem> killer = controller->GetCharacterSystem(mAtkerId))
            CombatEventDefine::BroadcastKillInfo::SendEventMessage(
                room.GetPlayerName(mAtkerId), room.GetPlayerName(MId), killer->MCamp, MCamp);
    if (controller != nullptr && mAtkerId != 0 && mAtkerId == controller->LocalPlayerId()) {
        CombatEventDefine::FireCameraShake::SendEventMessage(kKillCameraShake);
        controller->OnLocalPlayerKillOther();
    }
    hasSendDeadEvt = true;
    // Runs for bots and the local player alike, in every mode; the steps after it differ.
    ClearAllBuff();
    if (mDisposed)
        return;
    PlayerView* view = MPlayerView();
    const bool local = controller != nullptr ? MId == controller->LocalPlayerId() : IsLocalPlayer;
    if (!local) {
        if (view != nullptr)
            view->ShowRoleView(false);
        return;
    }
    const GamePlayStateType mode =
        controller != nullptr ? controller->playState : GamePlayStateType::None;
    // In other modes a local death ends here, without a revival countdown, and this method leaves
    // the view shown.
    if (mode != GamePlayStateType::Combat && mode != GamePlayStateType::Arena)
        return;
    // Announces the length of the wait; no timer is started here.
    CombatEventDefine::WaitForRevive::SendEventMessage(kReviveSeconds);
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(false);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(false);
    if (view != nullptr)
        view->ShowRoleView(false);
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayUIAudio(kReviveSound, 0, 1.f);
    GameBase::EventCenter::Instance().SendEvent<>(EventId::BreakRole03Skill);
    GameBase::EventCenter::Instance().SendEvent<bool>(EventId::ForbidCombatOperation, true);
}

// Refills through SetCurHp() because ChangeHp() ignores a fighter that is still dead. CanRevive()
// is not consulted, so the caller has to ask first.
void CharacterSystem::Revive() {
    if (mDisposed)
        return;
    SetCurHp(mMaxHp);
    isDead = false;
    PlayerView* view = MPlayerView();
    if (hasSendDeadEvt) {
        if (view != nullptr)
            view->ShowRoleView(true);
        hasSendDeadEvt = false;
    }
    if (view != nullptr)
        view->BornView();
}

}  // namespace Marrowfen::Quillory
