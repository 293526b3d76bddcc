/*
 * Checks how a match is settled: who wins, which place and trophies are recorded, and that the
 * result screen opens once. Match seats six fighters around a controller that is already fighting
 * and subscribes listeners that log what is sent into opened, order and multiKills. Splash tests
 * set the paint shares and call EnterSettlementStateAsync, while brawl tests report deaths through
 * OnCharacterDie02; both then let frames pass until the delayed sequence has opened the screen.
 * The assertions compare the controller's mSettlementData with those logs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/SettlementData.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace CE = CombatEventDefine;

class Settlement : public CombatTest {
protected:
    // The listeners capture this fixture, so they are removed before its members go. The
    // EventCenter is a shared instance, so a listener left there could be called in a later test
    // with a dangling pointer.
    ~Settlement() override {
        events_.RemoveAllListener();
        GameBase::EventCenter::Instance().RemoveAllListener(EventId::PrepareSettlement);
    }

    // Six seats: 1 to 3 on camp 1, 4 to 6 on camp 2; `local` is the local player.
    void Match(GamePlayStateType mode, int local = 1) {
        InstallTables();
        // Both camps get the same three roles: seats 1 and 4 use 1001, seats 2 and 5 use 1002,
        // seats 3 and 6 use 1003.
        for (int id = 1; id <= 6; ++id)
            Seat(id, 1001 + (id - 1) % 3, id <= 3 ? CombatCamp::Camp1 : CombatCamp::Camp2,
                 id == local);
        controller = &Controller(mode);
        for (int id = 1; id <= 6; ++id)
            Build(id, {static_cast<float>(id), 0.f, 0.f});
        // The asynchronous set-up is not run here, so the local player, the fighting state and the
        // entered flag are put in place by hand. Without mHasEnter, GotoSettlement opens nothing.
        controller->LocalPlayer = Of(local).system;
        controller->CurState = CombatSubState::Fighting;
        controller->mHasEnter = true;
        events_.Add<UIEventDefine::OpenUI>(eng::Delegate<void(const UIEventDefine::OpenUI&)>(
            this, "open", [this](const UIEventDefine::OpenUI& m) {
                opened.push_back(m.MUIName);
                // Keeps the parameters as sent, so a test can compare the object's identity and
                // not just its values.
                openedWith = m.MParams;
                order.push_back("OpenUI");
            }));
        events_.Add<UIEventDefine::CloseUI>(eng::Delegate<void(const UIEventDefine::CloseUI&)>(
            this, "close", [this](const UIEventDefine::CloseUI& m) {
                // A message without a type is logged as a bare "CloseUI ", so it fails the order
                // check without dereferencing null.
                order.push_back("CloseUI " + (m.MUIType != nullptr ? m.MUIType->fullName : ""));
            }));
        events_.Add<CE::WaitForSettlement>(eng::Delegate<void(const CE::WaitForSettlement&)>(
            this, "wait", [this](const CE::WaitForSettlement&) { order.push_back("Wait"); }));
        events_.Add<CE::ShowScreenFrameEft>(eng::Delegate<void(const CE::ShowScreenFrameEft&)>(
            this, "frame", [this](const CE::ShowScreenFrameEft& m) {
                order.push_back(m.MIsShow ? "Frame true" : "Frame false");
            }));
        events_.Add<CE::BroadcastMultipyKill>(eng::Delegate<void(const CE::BroadcastMultipyKill&)>(
            this, "kills",
            [this](const CE::BroadcastMultipyKill& m) { multiKills.push_back(m.MKillNum); }));
        GameBase::EventCenter::Instance().AddListener<>(
            EventId::PrepareSettlement,
            eng::Delegate<void()>(this, "prepare", [this] { order.push_back("Event7"); }));
    }

    // Calls PaintManager::Instance(), so the case that wants no paint manager must skip this
    // helper.
    void Shares(float red, float blue) {
        PaintManager& paint = PaintManager::Instance();
        paint.redRatio = red;
        paint.blueRatio = blue;
    }

    // The splash end and its 2-s wait.
    void SplashEnd() {
        controller->EnterSettlementStateAsync().Forget();
        Frame(150);
    }

    CombatLogicSingleton* controller = nullptr;
    std::vector<std::string> opened;
    eng::AnyRef openedWith;
    std::vector<std::string> order;
    std::vector<int> multiKills;

private:
    eng::ListenerGroup events_;
};

// One splash match seen from seat `local`. The shares are fractions of 1 and are applied only when
// `paint` is set.
struct SplashCase {
    const char* what;
    int local;
    float red, blue;
    bool paint;
    bool win;
    int trophies;
};

class SplashResult : public Settlement, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashResult, ComesFromTheTruncatedSharesOfTheLocalSide) {
    const SplashCase& c = GetParam();
    Match(GamePlayStateType::Combat, c.local);
    if (c.paint)
        Shares(c.red, c.blue);
    SplashEnd();
    ASSERT_EQ(opened, std::vector<std::string>{"UISettlement"});
    ASSERT_TRUE(controller->mSettlementData);
    // The result depends on the local player's camp: the same shares of 0.30 to 0.45 are a loss
    // for seat 2 and a win for seat 5.
    EXPECT_EQ(controller->mSettlementData->IsWin, c.win);
    EXPECT_EQ(controller->mSettlementData->TrophyNum, c.trophies);
    EXPECT_EQ(controller->mSettlementData->BrawlRank, 0);
    // The flag follows the result: it is set after a win or draw and stays clear after a loss.
    EXPECT_EQ(controller->hasSendEvent, c.win);
    // The screen holds the record the controller completed.
    EXPECT_EQ(openedWith.As<SettlementData>(), controller->mSettlementData.get());
    EXPECT_TRUE(controller->IsPauseCombat);
    // Both flags are set by the time the screen is open: the fight is paused and the match counts
    // as settled.
    EXPECT_TRUE(controller->mHasSettlement);
}

// In the first case the raw shares differ, but cut to four decimals both give 4123, so red against
// blue is a draw and a draw pays the 10 trophies of a win. Rounding instead of truncating would
// give 4124 for blue and turn seat 1's result into a loss.
INSTANTIATE_TEST_SUITE_P(
    Shares, SplashResult,
    ::testing::Values(SplashCase{"4123 against 4123: a draw, settled as a win", 1, 0.41234f,
                                 0.41239f, true, true, 10},
                      SplashCase{"seat 2 of the red side loses", 2, 0.30f, 0.45f, true, false, 0},
                      SplashCase{"seat 5 of the blue side wins", 5, 0.30f, 0.45f, true, true, 10},
                      SplashCase{"no paint manager: a draw", 2, 0.f, 0.f, false, true, 10}));

TEST_F(Settlement, TheSplashEndSendsItsMessagesInOrderAndClosesTheCombatScreen) {
    Match(GamePlayStateType::Combat);
    Shares(0.5f, 0.2f);
    SplashEnd();
    // The order matters as much as the content: the screen frame is switched off and the combat
    // screen closed before the result screen opens. "Event7" is what the fixture logs for
    // PrepareSettlement.
    EXPECT_EQ(order, (std::vector<std::string>{"Event7", "Wait", "Frame false",
                                               "CloseUI Hotfix.UI.UICombatMain", "OpenUI"}));
    EXPECT_EQ(controller->CurState, CombatSubState::Settlement);
}

TEST_F(Settlement, ALateOrDoubleRequestOpensOneScreenAndStoresTrophiesOnce) {
    Match(GamePlayStateType::Combat);
    Shares(0.5f, 0.2f);
    // This first request is still in its wait when the second arrives ten frames later; the third
    // comes after the screen has opened. Neither later one may have an effect.
    controller->EnterSettlementStateAsync().Forget();
    Frame(10);
    // A second request within the wait does nothing.
    controller->GotoSettlement(0, 10, 0.05f).Forget();
    Frame(150);
    EXPECT_EQ(opened.size(), 1u);
    controller->GotoSettlement(0, 10, 0.05f).Forget();
    Frame(10);
    EXPECT_EQ(opened.size(), 1u);
    // A repeated request that added its 10 again would leave 20 or 30 here.
    EXPECT_EQ(controller->mSettlementData->TrophyNum, 10);
}

TEST_F(Settlement, NoRecordFromTheProfileStillSettlesWithoutAReward) {
    Match(GamePlayStateType::Combat);
    // Red leads, so seat 1 wins on the shares alone; the result does not depend on the reward
    // record.
    Shares(0.6f, 0.2f);
    SplashEnd();
    ASSERT_TRUE(controller->mSettlementData);
    EXPECT_TRUE(controller->mSettlementData->IsWin);
    // Without a record the reward fields stay at zero and one error is logged, yet the sequence
    // goes on to open the screen.
    EXPECT_EQ(controller->mSettlementData->ItemId, 0);
    EXPECT_EQ(controller->mSettlementData->ItemNum, 0);
    EXPECT_FALSE(controller->mSettlementData->IsFirst);
    EXPECT_EQ(Logged(eng::LogType::Error, "结算数据为空"), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Settlement, AControllerWhoseFightNeverStartedOpensNothing) {
    Match(GamePlayStateType::Combat);
    controller->mHasEnter = false;
    controller->GotoSettlement(0, 10, 0.05f).Forget();
    Frame(20);
    EXPECT_TRUE(opened.empty());
    // The request is turned down before it pauses anything, so the controller is left as it was.
    EXPECT_FALSE(controller->IsPauseCombat);
}

TEST_F(Settlement, AControllerDestroyedDuringTheWaitEndsTheSequenceQuietly) {
    Match(GamePlayStateType::Combat);
    // A wait of 1 instead of the 0.05 used elsewhere keeps the sequence suspended when the
    // controller is destroyed two frames later.
    controller->GotoSettlement(0, 10, 1.f).Forget();
    Frame(2);
    eng::Destroy(controller->GetObject());
    Frame(100);
    EXPECT_TRUE(opened.empty());
}

// `others` counts the fighters still standing after the local player falls, so the expected place
// is others + 1.
struct FallCase {
    int others;
    int place;
    int trophies;
    bool win;
};

class BrawlFall : public Settlement, public ::testing::WithParamInterface<FallCase> {};

TEST_P(BrawlFall, PlacesThePlayerByTheOthersStillStanding) {
    const FallCase& c = GetParam();
    Match(GamePlayStateType::Brawl);
    // The count includes the local player, whose death then takes it down to c.others.
    controller->mLeftPlayerNum = c.others + 1;
    controller->OnCharacterDie02(Of(1).system);
    EXPECT_EQ(controller->mLeftPlayerNum, c.others);
    // The state changes within the death call itself; the record is checked only after the wait.
    EXPECT_EQ(controller->CurState, CombatSubState::Settlement);
    Frame(150);
    ASSERT_TRUE(controller->mSettlementData);
    EXPECT_EQ(controller->mSettlementData->BrawlRank, c.place);
    EXPECT_EQ(controller->mSettlementData->TrophyNum, c.trophies);
    EXPECT_EQ(controller->mSettlementData->IsWin, c.win);
    EXPECT_EQ(opened.size(), 1u);
    // Later falls are counted but settle nothing again.
    controller->OnCharacterDie02(Of(2).system);
    // The count keeps falling without a lower bound: with no others left it goes from 0 to -1.
    EXPECT_EQ(controller->mLeftPlayerNum, c.others - 1);
    EXPECT_EQ(controller->mSettlementData->BrawlRank, c.place);
    EXPECT_EQ(opened.size(), 1u);
}

// Falling with three others left gives place 4, 2 trophies and still a win; with four left it is
// place 5, nothing and a loss.
INSTANTIATE_TEST_SUITE_P(Others, BrawlFall,
                         ::testing::Values(FallCase{0, 1, 8, true}, FallCase{1, 2, 8, true},
                                           FallCase{2, 3, 5, true}, FallCase{3, 4, 2, true},
                                           FallCase{4, 5, 0, false}));

TEST_F(Settlement, TheLastOneStandingTakesFirstPlaceWithTenTrophies) {
    Match(GamePlayStateType::Brawl);
    // Seat 4's fall takes the count from 2 to 1, leaving only the local player. That pays 10
    // trophies, while falling oneself with nobody left pays 8 for the same first place.
    controller->mLeftPlayerNum = 2;
    controller->OnCharacterDie02(Of(4).system);
    Frame(150);
    ASSERT_TRUE(controller->mSettlementData);
    EXPECT_EQ(controller->mSettlementData->BrawlRank, 1);
    EXPECT_EQ(controller->mSettlementData->TrophyNum, 10);
    // The player falling in the wait changes nothing.
    controller->OnCharacterDie02(Of(1).system);
    EXPECT_EQ(controller->mSettlementData->BrawlRank, 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Settlement, KillsWithinFiveSecondsMakeASeries) {
    Match(GamePlayStateType::Combat);
    // The window runs from the previous kill, not the first. The gaps of 4.9 s make the count 2
    // and then 3, although 19.8 is 9.8 s after the start; the gap of 5.2 s restarts it at 1.
    for (float t : {10.0f, 14.9f, 19.8f, 25.0f}) {
        controller->CombatTotalTime = t;
        controller->OnLocalPlayerKillOther();
    }
    // A lone kill is not announced, so four kills give two messages.
    EXPECT_EQ(multiKills, (std::vector<int>{2, 3}));
    EXPECT_EQ(controller->mKillCount, 1);
    EXPECT_FLOAT_EQ(controller->mLastKillTime, 25.0f);
}

}  // namespace
