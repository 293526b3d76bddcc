// Deaths, the kill series and the settlement. Until the settlement screen lands the match only
// enters its settlement phase; the other steps record what they were asked.
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "SDK/Event/EventCenter.h"

namespace Marrowfen::Quillory {

eng::Task<> CombatLogicSingleton::EnterSettlementStateAsync() {
    ++SettlementStarts;
    CurState = CombatSubState::Settlement;
    if (playState == GamePlayStateType::Combat) {
        IsPauseCombat = true;
        if (GameAudioMgr::Instance != nullptr)
            GameAudioMgr::Instance->PauseAll();
    }
    GameBase::EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    co_return;
}

void CombatLogicSingleton::OnCharacterDie02(const std::shared_ptr<CharacterSystem>& system) {
    if (system)
        DiedPlayerIds.push_back(system->MId);
}

void CombatLogicSingleton::OnLocalPlayerKillOther() {
    ++LocalPlayerKillCalls;
}

void CombatLogicSingleton::GotoSettlement() {
    ++GotoSettlementCalls;
}

}  // namespace Marrowfen::Quillory
