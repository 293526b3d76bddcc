// The end of a match: the splash result by painted shares, the brawl's places, the settlement
// sequence that pauses the match and opens the settlement screen, and the kill series.
#include <cmath>
#include <string>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/any_ref.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kResultDraw = 0;
constexpr int kResultWin = 1;
constexpr int kResultLoss = 2;
constexpr int kBrawlWaitRow = 102;
constexpr std::size_t kBrawlWaitEntry = 6;
constexpr float kDefaultBrawlWait = 2.f;
constexpr float kSplashSettlementWait = 2.f;
constexpr const char* kNoSettlementRecord = "[Combat] 结算数据为空，按无奖励结算";

// Rounds up to whole seconds: 61.2 becomes "62".
std::string CeilSeconds(float seconds) {
    return std::to_string(static_cast<long long>(std::ceil(seconds)));
}

// Reads entry 6, so the row needs at least seven floats; a shorter or missing row gives the
// default of 2 seconds.
float BrawlWait() {
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    const cfg::Ferrowick::GameConfig* row =
        tables != nullptr ? tables->TbGameConfig().GetOrDefault(kBrawlWaitRow) : nullptr;
    if (row != nullptr && row->FloatParams.size() > kBrawlWaitEntry)
        return row->FloatParams[kBrawlWaitEntry];
    return kDefaultBrawlWait;
}

// The combat screen of the mode; none in the beginner match.
const eng::TypeInfo* CombatScreenOf(GamePlayStateType mode) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return nullptr;
    switch (mode) {
        case GamePlayStateType::Combat:
            return engine->Types().Find("Hotfix.UI.UICombatMain");
        case GamePlayStateType::Arena:
            return engine->Types().Find("Hotfix.UI.UICombatArena");
        case GamePlayStateType::Brawl:
            return engine->Types().Find("Hotfix.UI.UICombatBrawl");
        default:
            return nullptr;
    }
}

}  // namespace

// Stores the result and a settlement record that later steps may use without a null check. A
// brawlRank of 0 is passed for matches without places.
void CombatLogicSingleton::ComputeSettlementData(int result, int brawlRank) {
    mSettlementResult = result;
    std::optional<SettlementData> data =
        GameDataMgr::Instance().GetSettlementData(result, brawlRank);
    if (!data) {
        // The profile answers none with incomplete reward tables: settle without a reward
        // rather than leave the match paused for ever.
        eng::LogError(kNoSettlementRecord);
        data.emplace();
        // In this fallback only a loss clears IsWin, so a draw is settled as a win.
        data->IsWin = result != kResultLoss;
    }
    // A new object is made for each call, so a holder of an earlier record keeps its own.
    mSettlementData = std::make_shared<SettlementData>(*data);
}

// Settles a match in one pass and leaves the wait and the screen to GotoSettlement. A splash match
// is paused and silenced at once; other modes run on until GotoSettlement pauses them.
eng::Task<> CombatLogicSingleton::EnterSettlementStateAsync() {
    CurState = CombatSubState::Settlement;
    const bool splash = playState == GamePlayStateType::Combat;
    if (splash) {
        IsPauseCombat = true;
        if (GameAudioMgr::Instance != nullptr)
            GameAudioMgr::Instance->PauseAll();
    }
    GameBase::EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    // Stays a draw outside the splash mode, or when the paint manager or the local player is
    // missing.
    int result = kResultDraw;
    if (splash && PaintManager::isInstanceAlive() && LocalPlayer) {
        const PaintManager& paint = PaintManager::Instance();
        SettlementRedRatio = paint.redRatio;
        SettlementBlueRatio = paint.blueRatio;
        // Shares are cut to ten-thousandths before comparing, so tiny differences count as a draw:
        // 0.45678 and 0.45671 both become 4567.
        const int a = static_cast<int>(paint.redRatio * 10000.f);
        const int b = static_cast<int>(paint.blueRatio * 10000.f);
        if (a != b) {
            // Ids up to 3 play for red, higher ones for blue. With 5200 against 4700, player 2
            // wins and player 5 loses.
            if (LocalPlayer->MId <= 3)
                result = a < b ? kResultLoss : kResultWin;
            else
                result = b < a ? kResultLoss : kResultWin;
        }
    }
    ComputeSettlementData(result, 0);
    CombatEventDefine::WaitForSettlement::SendEventMessage();
    CombatEventDefine::ShowScreenFrameEft::SendEventMessage(false);
    CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(false);
    std::shared_ptr<CharacterSystem> local = GetCharacterSystem(localPlayerId);
    if (local && local->RoleCfg() != nullptr && splash && AnalyticsAgent::Instance != nullptr) {
        const int roleId = local->RoleCfg()->Id;
        // Only a win is logged here, while the role's result below is logged either way.
        if (mSettlementData->IsWin)
            AnalyticsAgent::Instance->LogWinGame("1", "队对喷", std::to_string(roleId),
                                                 CeilSeconds(CombatTotalTime));
        AnalyticsAgent::Instance->LogNewRoleSplashResult(roleId, mSettlementData->IsWin);
    }
    // Started without waiting, so this task ends before the screen opens. The trophies are passed
    // whatever the result; GotoSettlement sets them to 0 when the match was not won.
    GotoSettlement(0, kSplashTrophies, kSplashSettlementWait).Forget();
    co_return;
}

// Notes the death in any mode; the brawl handling behind it ignores the other modes.
void CombatLogicSingleton::OnCharacterDie02(const std::shared_ptr<CharacterSystem>& system) {
    if (system)
        DiedPlayerIds.push_back(system->MId);
    OnCharacterDeadInBrawl(system);
}

// Lowers the number of players left, then settles in two cases: the local player has fallen, or is
// the only one still standing. Setting CurState to Settlement keeps later deaths from settling
// again.
void CombatLogicSingleton::OnCharacterDeadInBrawl(const std::shared_ptr<CharacterSystem>& system) {
    if (playState != GamePlayStateType::Brawl || !system)
        return;
    --mLeftPlayerNum;
    CombatEventDefine::UpdateLeftPlayerNum::SendEventMessage(mLeftPlayerNum);
    // A fall after the settlement has begun is counted but settles nothing again.
    if (CurState != CombatSubState::Fighting)
        return;
    std::shared_ptr<CharacterSystem> local = GetCharacterSystem(localPlayerId);
    const int roleId = local && local->RoleCfg() != nullptr ? local->RoleCfg()->Id : 0;
    if (system->IsLocalPlayer) {
        // Counted after the fall, so the place is n + 1: with 3 players left the local player is
        // fourth and gets kBrawlTrophies[3]. The range check decides between win and loss and also
        // guards the array index.
        const int n = mLeftPlayerNum;
        CurState = CombatSubState::Settlement;
        const bool placed = n >= 0 && n <= 3;
        const int trophies = placed ? kBrawlTrophies[n] : 0;
        ComputeSettlementData(placed ? kResultWin : kResultLoss, n + 1);
        CombatEventDefine::WaitForSettlement::SendEventMessage();
        if (roleId != 0 && AnalyticsAgent::Instance != nullptr) {
            if (mSettlementData->IsWin)
                AnalyticsAgent::Instance->LogWinGame("2", "吃鸡", std::to_string(roleId),
                                                     CeilSeconds(CombatTotalTime));
            AnalyticsAgent::Instance->LogNewRoleBrawlResult(roleId, mSettlementData->IsWin);
        }
        GotoSettlement(n + 1, trophies, 2.f).Forget();
        return;
    }
    // The local player has outlived the others and takes place 1, with a trophy constant of its
    // own instead of an entry of kBrawlTrophies.
    if (mLeftPlayerNum == 1 && local && !local->IsDead()) {
        CurState = CombatSubState::Settlement;
        ComputeSettlementData(kResultWin, 1);
        CombatEventDefine::WaitForSettlement::SendEventMessage();
        if (roleId != 0 && AnalyticsAgent::Instance != nullptr)
            AnalyticsAgent::Instance->LogNewRoleBrawlResult(roleId, mSettlementData->IsWin);
        GotoSettlement(1, kLastStandingTrophies, 2.f).Forget();
    }
}

// Waits, completes the settlement record, pauses the match and swaps the combat screen for the
// settlement one. A repeated call during the wait or after the screen has opened does nothing.
eng::Task<> CombatLogicSingleton::GotoSettlement(int brawlRank, int trophyNum, float waitSeconds) {
    // A late request (the combat screen's own, after a release) reaches no fresh controller.
    if (mHasSettlement || settlementRunning_ || !mHasEnter)
        co_return;
    settlementRunning_ = true;
    // The controller may be destroyed during the delay. After it, members are reached only through
    // this reference and not through the implicit this.
    eng::Ref<CombatLogicSingleton> self(this);
    if (UICommonMgr::Instance != nullptr)
        UICommonMgr::Instance->ShowUIBG(true);
    // A brawl takes its wait from the config table and ignores the argument.
    const float wait = playState == GamePlayStateType::Brawl ? BrawlWait() : waitSeconds;
    co_await eng::Delay(wait);
    CombatLogicSingleton* controller = self.Get();
    if (controller == nullptr || controller->_isCombatStopped.Value())
        co_return;
    controller->settlementRunning_ = false;
    // Covers a request that came without a computed result: it is settled as a draw.
    if (!controller->mSettlementData)
        controller->ComputeSettlementData(kResultDraw, brawlRank);
    SettlementData& data = *controller->mSettlementData;
    if (!data.IsWin) {
        data.TrophyNum = 0;
    } else if (!controller->hasSendEvent) {
        controller->hasSendEvent = true;
        GameDataMgr::Instance().SetCachedTrophyNum(trophyNum);
        data.TrophyNum = trophyNum;
        GameDataMgr::Instance().RecordWinGame();
    }
    controller->IsPauseCombat = true;
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PauseAll();
    // Rank and trophies must be written before OpenUI is sent, because the screen is handed this
    // same shared record.
    data.BrawlRank = brawlRank;
    if (const eng::TypeInfo* screen = CombatScreenOf(controller->playState))
        UIEventDefine::CloseUI::SendEventMessage(screen, eng::AnyRef::Empty());
    UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    UIEventDefine::OpenUI::SendEventMessage(std::string("UISettlement"),
                                            eng::AnyRef::Share(controller->mSettlementData));
    controller->mHasSettlement = true;
    CombatBox::HideAll();
}

// Counts kills that follow each other quickly. Each kill restarts the window, so three kills, each
// within kMultiKillSeconds of the one before, announce 2 and then 3 even if the whole series takes
// longer. A later kill starts again at 1 and announces nothing.
void CombatLogicSingleton::OnLocalPlayerKillOther() {
    ++LocalPlayerKillCalls;
    const float t = CombatTotalTime;
    if (t - mLastKillTime < kMultiKillSeconds) {
        mLastKillTime = t;
        ++mKillCount;
        if (mKillCount >= 2 && LocalPlayer)
            CombatEventDefine::BroadcastMultipyKill::SendEventMessage(mKillCount,
                                                                      LocalPlayer->MCamp);
    } else {
        mKillCount = 1;
        mLastKillTime = t;
    }
}

}  // namespace Marrowfen::Quillory
