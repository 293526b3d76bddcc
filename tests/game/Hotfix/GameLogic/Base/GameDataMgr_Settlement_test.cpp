/*
 * Runs whole settlements against small reward and configuration tables. A settlement picks a box,
 * follows its library to a reward row, checks the item, and then moves the robot scores, ends a
 * trial role and saves. LoadWith() installs the configuration rows before the manager loads, and
 * the play state lives in a singleton outside the manager, so it has to be set before
 * GetSettlementData is called. Tests that loop over cases destroy the manager and clear the
 * preferences between them.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// The first number of rate is the library the box draws from: {10, 1} leads to the rows whose
// RewardId is 10.
F::Reward Box(int id, F::RewardType type, std::vector<int> rate, int time = 0) {
    auto row = Blank<F::Reward>();
    row.Id = id;
    row.Type = type;
    row.Rate = std::move(rate);
    row.Time = time;
    return row;
}

// id is the row's own key and library the group it belongs to; the fallback to row one goes by id,
// the normal draw by library.
F::RewardLib Lib(int id, int library, int weight, int item, int num, std::vector<int> ad = {}) {
    auto row = Blank<F::RewardLib>();
    row.Id = id;
    row.RewardId = library;
    row.RewardRate = weight;
    row.ItemId = item;
    row.ItemNum = num;
    row.ADRate = std::move(ad);
    return row;
}

// Box 1 is the first-settlement box (library 10), box 2 a random box (library 20); row 2002 is
// (80, 30, 5, 5, 10, 10, 0, 100) and row 2001 has place 3 worth -4.
class GameDataMgrSettlement : public ProfileTest {
protected:
    // In row 2002 the values at index 2 and 3 are the win steps, 4 and 5 the loss steps, 6 and 7
    // the limits. Row 2001 has its limits 0 and 50 at index 1 and 2, then pairs of place and
    // change.
    std::vector<F::GameConfig> config = {
        Cfg(2003, {1001001}), Cfg(2002, {80, 30, 5, 5, 10, 10, 0, 100}),
        Cfg(2001, {20, 0, 50, 1, 1, 2, 2, 3, -4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8})};

    GameDataMgrSettlement() {
        tables.Put("ferrowick_tbreward",
                   std::vector<F::Reward>{Box(1, F::RewardType::FirstReward, {10, 1}),
                                          Box(2, F::RewardType::Random, {20, 1})});
        tables.Put("ferrowick_tbrewardlib",
                   std::vector<F::RewardLib>{Lib(1, 99, 1, 2, 1), Lib(11, 10, 1, 1, 100, {2, 1}),
                                             Lib(21, 20, 1, 3, 5)});
        // The singleton outlives a test, so the state is set again for every fixture instance.
        CombatLogicSingleton::Instance().playState = GamePlayStateType::Combat;
    }

    GameDataMgr& LoadWith(std::vector<F::GameConfig> rows) {
        tables.Put("ferrowick_tbgameconfig", rows);
        return Load();
    }
};

TEST_F(GameDataMgrSettlement, FirstSettlementDrawsFromFirstRewardBoxesThenFromRandomOnes) {
    auto& mgr = LoadWith(config);
    auto first = mgr.GetSettlementData(1, 0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsFirst);
    EXPECT_EQ(first->ItemId, 1);
    EXPECT_EQ(first->ItemNum, 100);
    EXPECT_EQ(first->LookAdResult, 2);
    // The preference flag alone moves the manager from the first-settlement boxes to the random
    // ones; the same manager then draws item 3 from library 20.
    mgr.SetInt("ISFirstSettlement", 1);
    auto next = mgr.GetSettlementData(1, 0);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->IsFirst);
    EXPECT_EQ(next->ItemId, 3);
    EXPECT_EQ(next->LookAdResult, 1);  // empty ADRate
}

// One settlement with the three scores before and after it. result is 1 for a win, 0 for a draw
// and 2 for a loss; rank matters only to the brawl cases.
struct ScoreCase {
    const char* name;
    int state;
    int result;
    int rank;
    std::vector<int> splash;
    int user, enemy, brawl;  // before
    int userAfter, enemyAfter, brawlAfter;
    bool win;
};

TEST_F(GameDataMgrSettlement, ScoresMoveByModeAndResultThenClamp) {
    const std::vector<int> full = {80, 30, 5, 5, 10, 10, 0, 100};
    // A splash win takes 80 - 5 = 75 and 30 + 5 = 35. A loss reverses the direction: 95 + 10 = 105
    // is cut to 100, and 3 - 10 = -7 is raised to 0. A five-value row has no limits, so 3 - 5 = -2
    // and 30 + 200 = 230 stand.
    const ScoreCase cases[] = {
        {"splash win", 2, 1, 0, full, 80, 30, 20, 75, 35, 20, true},
        {"splash draw counts as a win", 2, 0, 0, full, 80, 30, 20, 75, 35, 20, true},
        {"splash loss clamps", 2, 2, 0, full, 95, 3, 20, 100, 0, 20, false},
        {"five values: win moves without clamping",
         2,
         1,
         0,
         {80, 30, 5, 200, 10},
         3,
         30,
         20,
         -2,
         230,
         20,
         true},
        {"five values: loss does nothing",
         2,
         2,
         0,
         {80, 30, 5, 200, 10},
         3,
         30,
         20,
         3,
         30,
         20,
         false},
        {"brawl place 3 lowers by 4", 5, 1, 3, full, 80, 30, 20, 80, 30, 16, true},
        {"brawl place 2 table says 2", 5, 1, 2, full, 80, 30, 20, 80, 30, 22, true},
        {"arena state only clamps", 7, 1, 0, full, 150, -5, 60, 100, 0, 50, true},
    };
    for (const auto& c : cases) {
        // Only row 2002 varies between cases; config[2] is the brawl row 2001.
        std::vector<F::GameConfig> rows = {Cfg(2003, {1001001}), Cfg(2002, c.splash), config[2]};
        auto& mgr = LoadWith(rows);
        CombatLogicSingleton::Instance().playState = static_cast<GamePlayStateType>(c.state);
        mgr.MAccountData->UserRobotScores = c.user;
        mgr.MAccountData->EnemyRobotScores = c.enemy;
        mgr.MAccountData->BrawlEnemyRobotScores = c.brawl;
        auto data = mgr.GetSettlementData(c.result, c.rank);
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(data->IsWin, c.win) << c.name;
        EXPECT_EQ(mgr.MAccountData->UserRobotScores, c.userAfter) << c.name;
        EXPECT_EQ(mgr.MAccountData->EnemyRobotScores, c.enemyAfter) << c.name;
        EXPECT_EQ(mgr.MAccountData->BrawlEnemyRobotScores, c.brawlAfter) << c.name;
        // The new score must also be in the stored account text, not just in memory.
        EXPECT_NE(
            prefs().GetString("AAA").find("\"UserRobotScores\": " + std::to_string(c.userAfter)),
            std::string::npos)
            << c.name;
        // Step() lets the destruction take effect, and clearing the preferences keeps this case's
        // saved scores out of the next Load().
        eng::Destroy(GameDataMgr::Instance().GetObject());
        Step();
        prefs().DeleteAll();
    }
}

// Library 55 has no rows, so the draw falls to the row with id 1, which gives item 2 even though
// it belongs to library 99.
TEST_F(GameDataMgrSettlement, ALibraryWithoutRowsFallsBackToRowOne) {
    tables.Put("ferrowick_tbreward",
               std::vector<F::Reward>{Box(1, F::RewardType::FirstReward, {55, 1})});
    auto& mgr = LoadWith(config);
    auto data = mgr.GetSettlementData(1, 0);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ItemId, 2);
}

TEST_F(GameDataMgrSettlement, MissingBoxesOrRowsGiveNullAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<F::Reward> boxes;
        std::vector<F::RewardLib> libs;
        const char* log;
    };
    // Each case breaks one link further along: no box, then a box whose library is empty and no
    // row 1 to fall back on, then a reward row whose item is unknown. The log text tells which
    // link failed.
    const Case cases[] = {
        {"no boxes", {}, {}, "------GetSettlementData-无可用的宝箱-----"},
        {"no library row",
         {Box(1, F::RewardType::FirstReward, {10, 1})},
         {},
         "------GetSettlementData-奖励库1不存在-----"},
        {"no item row",
         {Box(1, F::RewardType::FirstReward, {10, 1})},
         {Lib(5, 10, 1, 777, 1)},
         "------GetSettlementData-奖励道具777不存在-----"},
    };
    for (const auto& c : cases) {
        tables.Put("ferrowick_tbreward", c.boxes);
        tables.Put("ferrowick_tbrewardlib", c.libs);
        auto& mgr = LoadWith(config);
        // Values that a successful settlement could alter, planted to show that a failed one
        // returns before touching scores or the trial.
        mgr.MAccountData->UserRobotScores = 42;
        mgr.mTryUseData->TryUseRoleId = 1002;
        EXPECT_FALSE(mgr.GetSettlementData(1, 0)) << c.name;
        EXPECT_EQ(CountLogs(eng::LogType::Error, c.log), 1) << c.name;
        EXPECT_EQ(mgr.MAccountData->UserRobotScores, 42) << c.name;
        EXPECT_EQ(mgr.mTryUseData->TryUseRoleId, 1002) << c.name;
        eng::Destroy(GameDataMgr::Instance().GetObject());
        Step();
        prefs().DeleteAll();
    }
}

TEST_F(GameDataMgrSettlement, ATrialRoleEndsAfterSettlementAndIsTheSettledRole) {
    auto& mgr = LoadWith(config);
    mgr.mTryUseData->TryUseRoleId = 1002;
    mgr.mTryUseData->TryUseSetTimeTicks = now;
    // A loss settles the trial role and ends the trial but offers nothing to unlock. After the win
    // below, TryUnlockRoleId hands out 1002 once and then 0, because reading it uses it up.
    ASSERT_TRUE(mgr.GetSettlementData(2, 0));
    EXPECT_EQ(mgr.SettlementRoleId, 1002);
    EXPECT_EQ(mgr.mTryUseData->TryUseRoleId, 0);
    EXPECT_TRUE(mgr.IsLastFailed());
    EXPECT_EQ(mgr.TryUnlockRoleId(), 0);
    mgr.mTryUseData->TryUseRoleId = 1002;
    ASSERT_TRUE(mgr.GetSettlementData(1, 0));
    EXPECT_EQ(mgr.TryUnlockRoleId(), 1002);
    EXPECT_EQ(mgr.TryUnlockRoleId(), 0);
    // With no trial left, the settled role is the player's own, 1001.
    ASSERT_TRUE(mgr.GetSettlementData(1, 0));
    EXPECT_EQ(mgr.SettlementRoleId, 1001);
    EXPECT_NE(prefs().GetString("S_TRYUSE").find("\"TryUseRoleId\": 0"), std::string::npos);
}

TEST_F(GameDataMgrSettlement, RewardItemDrawsAndLogsItsOwnGaps) {
    auto& mgr = LoadWith(config);
    int item = 0, count = 0;
    EXPECT_FALSE(mgr.GetRewardItem(nullptr, item, count));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "------GetRewardItem-奖励宝箱不存在-----"), 1);
    // Box 2 leads to library 20, whose single row makes the draw certain: 5 of item 3.
    EXPECT_TRUE(mgr.GetRewardItem(mgr.ConfigTables->TbReward().GetOrDefault(2), item, count));
    EXPECT_EQ(item, 3);
    EXPECT_EQ(count, 5);
    std::string bg, area;
    EXPECT_FALSE(mgr.GetLookAdReward(F::RewardType::Movie, item, count, bg, area));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "------GetLookAdReward-无可用的宝箱-Movie----"), 1);
    EXPECT_EQ(mgr.GetRewardListByType(F::RewardType::Random).size(), 1u);
}

}  // namespace
}  // namespace profile_test
