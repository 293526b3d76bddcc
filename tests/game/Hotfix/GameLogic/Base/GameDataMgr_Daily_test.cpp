/*
 * Checks the parts of GameDataMgr that depend on time or on a daily record: countdown boxes,
 * linked wins, trial roles and the surprise reward. Each test loads a manager over a few small
 * tables and then moves the fixture's now value by hand, so hours and days pass without waiting.
 * Results are read from return values, the manager's data, stored preferences and the count of bag
 * updates.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// One second in the units of now, which are 100 ns each. Tenths of a second are still whole
// numbers: 5999 * kSecond / 10 is 599.9 s.
constexpr std::int64_t kSecond = 10'000'000;

class GameDataMgrDaily : public ProfileTest {
protected:
    GameDataMgrDaily() {
        // Reward 7 runs for 600 seconds. Reward 8 sets no time, and AddCountdownReward has to
        // refuse it just like id 99, which has no row.
        auto box = Blank<F::Reward>();
        box.Id = 7;
        box.Time = 600;
        auto noTime = Blank<F::Reward>();
        noTime.Id = 8;
        tables.Put("ferrowick_tbreward", std::vector<F::Reward>{box, noTime});
        tables.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(1002, {}, 0, 5),
                                                            RoleRow(1003, {}, 1, 5)});
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{LevelRow(1001001, 0), LevelRow(1002000, 1002001),
                                             LevelRow(1003000, 1003001)});
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<F::GameConfig>{Cfg(2003, {1001001}), Cfg(1006, {}, 2)});
    }
};

TEST_F(GameDataMgrDaily, BoxCountdownCountsWholeElapsedSeconds) {
    auto& mgr = Load();
    auto box = mgr.AddCountdownReward(7, true);
    ASSERT_TRUE(box);
    EXPECT_EQ(bagUpdates, 1);
    EXPECT_FALSE(mgr.AddCountdownReward(8, false));
    EXPECT_FALSE(mgr.AddCountdownReward(99, false));
    // 599.9 s count as 599 whole seconds, so 600 - 599 leaves 1 and the box is still running.
    now += 5999 * kSecond / 10;  // 599.9 s
    EXPECT_EQ(mgr.GetRemainingSeconds(*box), 1);
    EXPECT_TRUE(mgr.IsRewardInCountdown(7));
    // 599.9 + 1.1 makes 601 s, one more than the box needs. The remainder stops at 0 and does not
    // go to -1, and the finished box stays in the bag.
    now += 11 * kSecond / 10;  // 601 s
    EXPECT_EQ(mgr.GetRemainingSeconds(*box), 0);
    EXPECT_FALSE(mgr.IsRewardInCountdown(7));
    EXPECT_EQ(mgr.GetFirstCountdownRewardItem()->StartTime, box->StartTime);
}

TEST_F(GameDataMgrDaily, TwoBoxesOfOneRewardAndRemoval) {
    auto& mgr = Load();
    auto first = *mgr.AddCountdownReward(7, false);
    // 700 s is past the first box's 600 s, so the lookup by reward id has a finished and a running
    // box to choose from and must give the newer one.
    now += 700 * kSecond;
    auto second = *mgr.AddCountdownReward(7, false);
    EXPECT_EQ(mgr.GetCountdownRewardItemByRewardId(7)->StartTime, second.StartTime);
    // Boxes of one reward share its id, so removal goes by start time. This removal sends the only
    // bag update, since both adds passed false, and an unknown start time sends none.
    mgr.RemoveCountdownReward(first.StartTime);
    EXPECT_EQ(mgr.mCountdownRewardBag->ItemList->size(), 1u);
    EXPECT_EQ(bagUpdates, 1);
    mgr.RemoveCountdownReward(12345);
    EXPECT_EQ(bagUpdates, 1);
    EXPECT_NE(prefs().GetString("S_COUNTDOWNREWARDBAG").find(std::to_string(second.StartTime)),
              std::string::npos);
    // The bag holds at most its capacity.
    for (int i = 0; i < 10; ++i)
        mgr.AddCountdownReward(7, false);
    EXPECT_EQ(mgr.mCountdownRewardBag->ItemList->size(), 5u);
    EXPECT_TRUE(mgr.IsCountdownRewardBagFull());
    EXPECT_FALSE(mgr.IsCountdowRewardBagNull());
}

TEST_F(GameDataMgrDaily, LinkedWinsFetchBitsAndReadAndClear) {
    auto& mgr = Load();
    // Fetch(3) sets bit 3, which is 8, and a repeat leaves the mask as it is. IsFetched(3) still
    // stays false until three wins have been recorded.
    mgr.Fetch(3);
    mgr.Fetch(3);
    EXPECT_EQ(mgr.LWData->FetchMaskData, 8);
    EXPECT_FALSE(mgr.IsFetched(3));
    for (int i = 0; i < 3; ++i)
        mgr.RecordWinGame();
    EXPECT_TRUE(mgr.IsFetched(3));
    EXPECT_TRUE(mgr.IsReach(3));
    EXPECT_FALSE(mgr.IsReach(4));
    // Reading the win flag clears it, so the second call returns false.
    EXPECT_TRUE(mgr.IsWinGame());
    EXPECT_FALSE(mgr.IsWinGame());
    // 35 mod 32 is 3, a bit that is already set, so the mask stays 8. 33 mod 32 is 1, which adds 2
    // and makes 10.
    mgr.Fetch(35);  // bit 35 mod 32
    EXPECT_EQ(mgr.LWData->FetchMaskData, 8 | 8);
    mgr.Fetch(33);
    EXPECT_EQ(mgr.LWData->FetchMaskData, 8 | 2);
}

TEST_F(GameDataMgrDaily, TrialsAreLimitedPerCalendarDay) {
    now = Ticks(2025, 3, 3, 9);
    auto& mgr = Load();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mgr.GetTryUseRoleId(), 1002);  // 1003 is locked, 1001 is owned
        mgr.SetTryUseRole();
    }
    EXPECT_EQ(mgr.GetTryUseRoleId(), 0);
    // A new calendar day allows trials again. The count restarts, so one more trial gives 1 and
    // not 3, and TodayDay holds the day of the month.
    now = Ticks(2025, 3, 4, 9);
    EXPECT_EQ(mgr.GetTryUseRoleId(), 1002);
    mgr.SetTryUseRole();
    EXPECT_EQ(mgr.mTryUseData->TodayUsedTimes, 1);
    EXPECT_EQ(mgr.mTryUseData->TodayDay, 4);
    EXPECT_EQ(
        CountLogs(eng::LogType::Log, "设置试用角色ID=1002，时间=2025-03-04 09:00:00，8小时内有效"),
        1);
}

TEST_F(GameDataMgrDaily, ATrialLastsEightHoursEitherWay) {
    auto& mgr = Load();
    // SetTryUseRole takes no id: it starts the trial of the role this call has just picked, so the
    // order matters.
    mgr.GetTryUseRoleId();
    mgr.SetTryUseRole();
    std::int64_t start = now;
    struct Case {
        std::int64_t offset;
        bool active;
        int remaining;
    };
    // 8 h less 7 h 59 min leaves 60 s. Exactly 8 h is still active with 0 s left, so the limit
    // itself is included.
    const Case cases[] = {
        {(7 * 3600 + 59 * 60) * kSecond, true, 60},
        {-(7 * 3600 + 59 * 60) * kSecond, true, 60},  // a clock set back counts the distance
        {8 * 3600 * kSecond, true, 0},
    };
    for (const auto& c : cases) {
        now = start + c.offset;
        int role = 0, remaining = 0;
        EXPECT_EQ(mgr.HasTryUseRole(role, remaining), c.active);
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(mgr.GetCombatRoleLevelId(), 1002001);
    }
    // One second past the limit ends the trial. The query itself clears the stored role, and
    // combat goes back to the selected 1001001.
    now = start + (8 * 3600 + 1) * kSecond;
    int role = 0, remaining = 0;
    EXPECT_FALSE(mgr.HasTryUseRole(role, remaining));
    EXPECT_EQ(role, 0);
    EXPECT_EQ(mgr.mTryUseData->TryUseRoleId, 0);
    EXPECT_EQ(CountLogs(eng::LogType::Log, "试用角色已失效，清空数据"), 1);
    EXPECT_EQ(mgr.GetCombatRoleLevelId(), 1001001);
}

TEST_F(GameDataMgrDaily, DismissalCooldownDefaultsToHalfAnHour) {
    now = Ticks(2025, 3, 1, 10);
    auto& mgr = Load();
    EXPECT_TRUE(mgr.CanShowTryUsePopup());
    mgr.RecordTryUseDismissed();
    EXPECT_EQ(mgr.mTryUseRoleId, 0);
    // At 29 min 59 s the popup is still held back, and at exactly 30 min it is allowed again.
    now = Ticks(2025, 3, 1, 10, 29, 59);
    EXPECT_FALSE(mgr.CanShowTryUsePopup());
    now = Ticks(2025, 3, 1, 10, 30);
    EXPECT_TRUE(mgr.CanShowTryUsePopup());
    EXPECT_EQ(mgr.GetTryUseDismissCooldownSeconds(), 1800);
}

TEST_F(GameDataMgrDaily, SurpriseRecordBelongsToTheSignDayAndIsTestedOnFirstUseOnly) {
    struct Case {
        const char* name;
        std::int64_t firstUse;
        int used;
    };
    // The record is from 2025-03-01 and a sign day begins at 04:00. 03:59 on March 2 therefore
    // still belongs to it and keeps the 2 uses, while 04:00:01 starts from 0.
    const Case cases[] = {
        {"next day after 04:00 starts again", Ticks(2025, 3, 2, 4, 0, 1), 0},
        {"next day before 04:00 still counts", Ticks(2025, 3, 2, 3, 59), 2},
    };
    for (const auto& c : cases) {
        prefs().SetString("S_SUPPRISE_REWARD_DATA",
                          R"({"Date":638763840000000000,"UsedTimes":2})");  // 2025-03-01
        now = c.firstUse;
        auto& mgr = Load();
        EXPECT_EQ(mgr.GetSuppriseRewardData().UsedTimes, c.used) << c.name;
        // In memory it is not tested again, even a day later.
        now += 48LL * 3600 * kSecond;
        mgr.RecordGetSuppriseReward();
        EXPECT_EQ(mgr.GetSuppriseRewardData().UsedTimes, c.used + 1) << c.name;
        // The manager holds the record in memory, so it is destroyed and the engine stepped to
        // make the next Load read the stored text again.
        eng::Destroy(GameDataMgr::Instance().GetObject());
        Step();
    }
}

}  // namespace
}  // namespace profile_test
