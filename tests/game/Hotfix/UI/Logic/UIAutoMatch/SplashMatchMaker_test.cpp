/*
 * Runs SplashMatchMaker stage by stage and checks the roster, the logs and the random ranges it
 * asks for. Tests script results through draws and read the requested ranges from drawRanges; with
 * no script left, a draw gives its lower bound. Full seatings follow one order: the pools are
 * reset, the player is seated, then the other seats are filled. The first-settlement preference
 * decides how they are filled: unset, from the first-combat rows; set, from the robot and role
 * pools with levels from BotLevelRule.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Logic/UIAutoMatch/SplashMatchMaker.h"
#include "SeatingTables.h"

namespace seating_test {
namespace {

using Hotfix::UI::BotLevelRule;
using Hotfix::UI::SplashMatchMaker;
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::StaticValue;

class SplashSeating : public SeatingTest {
protected:
    // Switches _initOtherPlayer from the fixed first-combat rows to drawn bots. The preference
    // outlasts a later Ready in the same test.
    void AfterFirstSettlement() { prefs().SetInt(StaticValue::LS_ISFirstSettlement, 1); }
};

// The first draw picks a pair index and the second the order within the pair. Index 0 gives camps
// 1 and 2 whatever the row holds, and asks for no second draw: {3, 4, 1, 2, 5, 6} with script {0}
// still gives 1, 2. With {1, 2, 3, 4, 5, 6}, script {2, 1} picks the pair 5, 6 and swaps it to 6,
// 5. A missing row or a single value draws nothing.
TEST_F(SplashSeating, CampPairsComeFromRow1003ButNeverItsFirstPair) {
    struct Case {
        std::optional<std::vector<int>> row;
        std::vector<int> script;
        int camp1, camp2, drawn;
    };
    const std::vector<Case> cases{
        {std::nullopt, {}, 1, 2, 0},
        {std::vector<int>{7}, {}, 1, 2, 0},
        {std::vector<int>{7, 8}, {0}, 1, 2, 1},
        {std::vector<int>{1, 2, 3, 4, 5}, {1, 0}, 3, 4, 2},
        {std::vector<int>{1, 2, 3, 4, 5}, {1, 1}, 4, 3, 2},
        {std::vector<int>{1, 2, 3, 4, 5, 6}, {0}, 1, 2, 1},
        {std::vector<int>{3, 4, 1, 2, 5, 6}, {0}, 1, 2, 1},
        {std::vector<int>{1, 2, 3, 4, 5, 6}, {1, 0}, 3, 4, 2},
        {std::vector<int>{1, 2, 3, 4, 5, 6}, {1, 1}, 4, 3, 2},
        {std::vector<int>{1, 2, 3, 4, 5, 6}, {2, 0}, 5, 6, 2},
        {std::vector<int>{1, 2, 3, 4, 5, 6}, {2, 1}, 6, 5, 2},
    };
    for (const auto& c : cases) {
        // Drops the previous case's row 1003 and keeps the two fixture rows, so the case without a
        // row really runs without one.
        configRows.erase(configRows.begin() + 2, configRows.end());
        if (c.row)
            configRows.push_back(Cfg(1003, *c.row));
        Ready();
        draws.assign(c.script.begin(), c.script.end());
        SplashMatchMaker maker;
        maker.RandomCampPair();
        EXPECT_EQ(static_cast<int>(maker.mCamp1), c.camp1) << c.script.size();
        EXPECT_EQ(static_cast<int>(maker.mCamp2), c.camp2);
        ASSERT_EQ(static_cast<int>(drawRanges.size()), c.drawn);
        if (c.drawn > 0) {
            // The upper bound is exclusive and equals the number of whole pairs: five values give
            // 5 / 2 = 2, so the odd last value is out of reach.
            EXPECT_EQ(drawRanges[0], std::make_pair(0, static_cast<int>(c.row->size()) / 2));
        }
        if (c.drawn > 1) {
            EXPECT_EQ(drawRanges[1], std::make_pair(0, 2));
        }
    }
}

// The triple for level n is looked for at index (n - 1) * 3 and counts only if it is complete and
// its first value is n. For level 2 in the last case that is index 3, the values 2, 4, 6, hence
// the window 4-6. Otherwise the window stays 1-2.
TEST_F(SplashSeating, TheLevelWindowNeedsATripleThatStartsWithTheLevel) {
    struct Case {
        int level;
        std::vector<int> row;
        int min, max;
    };
    const std::vector<Case> cases{
        {0, {0, 4, 5}, 1, 2},                    // level 0 has no triple
        {3, {1, 1, 2, 2, 1, 3, 3, 1}, 1, 2},     // short
        {2, {1, 1, 2, 9, 1, 3}, 1, 2},           // the triple starts with 9
        {2, {1, 1, 2, 2, 4, 6, 3, 1, 5}, 4, 6},  // a match
    };
    for (const auto& c : cases) {
        configRows[1] = Cfg(1002, c.row);
        // The level table is replaced by this single row, and the account must select its id
        // below, or the maker would have no level config to read.
        const auto level = LevelRow(1001000 + c.level, 0);
        tables.Put("ferrowick_tbrolelevel", std::vector<F::RoleLevel>{level});
        auto& mgr = Ready();
        mgr.MAccountData->SelectedRoleLevelId = level.Id;
        SplashMatchMaker maker;
        maker.InitLevelWindow();
        ASSERT_NE(maker.mLocalRoleLevelConfig, nullptr);
        EXPECT_EQ(maker.mLevelRule.mRoleLevel, c.level);
        EXPECT_EQ(maker.mLevelRule.mMinAILevel, c.min) << c.level;
        EXPECT_EQ(maker.mLevelRule.mMaxAILevel, c.max) << c.level;
        // The level log is expected only where a triple matched, and the match is the one case
        // with a minimum of 4. Ready empties the logs, so counts don't add up over the cases.
        EXPECT_EQ(CountLogs(eng::LogType::Log, "--对喷随机获得AI等级--"), c.min == 4 ? 1 : 0);
    }
}

// The rule compares the integer average of the levels given so far with the player's level. Below
// it, the next range starts one above the player's level; above it, the range ends below the
// player's level; when equal, the whole window is used. Upper bounds are exclusive, so the
// window's maximum doesn't come out of a wider range.
TEST_F(SplashSeating, TheLevelRuleSteersTheAverageAndNeverDrawsTheTopOfItsRange) {
    // Window 1-3 at level 1: the first bot gets 2, the second 1, and 3 never comes.
    BotLevelRule low;
    low.mRoleLevel = 1;
    low.mMaxAILevel = 3;
    // No bot has been counted yet, so the average 0 is below level 1 and the range is [2, 3).
    EXPECT_EQ(low.GetRandomAIRoleLevel(), 2);
    EXPECT_EQ(drawRanges.back(), std::make_pair(2, 3));
    EXPECT_EQ(low.GetRandomAIRoleLevel(), 1);  // the range [1, 1) gives 1 without a draw
    EXPECT_EQ(drawRanges.size(), 1u);
    // The average is now 3 / 2 = 1, equal to the level, so these calls draw from the whole window
    // [1, 3).
    for (int i = 0; i < 4; ++i) {
        low.GetRandomAIRoleLevel();
        EXPECT_LT(drawRanges.back().second, 4);
        EXPECT_NE(drawRanges.back().first, 3);
    }

    // Level 3 with window 1-5: 4, 1, 4, then a draw from 1 to 4.
    BotLevelRule mid;
    mid.mRoleLevel = 3;
    mid.mMaxAILevel = 5;
    // The running totals are 4, 5, 9 and 11. Integer division makes the averages after the first
    // three bots 4, 5 / 2 = 2 and 9 / 3 = 3.
    draws = {4, 1, 4, 2};
    drawRanges.clear();
    EXPECT_EQ(mid.GetRandomAIRoleLevel(), 4);
    EXPECT_EQ(mid.mCurAverageLevel, 4);
    EXPECT_EQ(mid.GetRandomAIRoleLevel(), 1);
    EXPECT_EQ(mid.mCurAverageLevel, 2);
    EXPECT_EQ(mid.GetRandomAIRoleLevel(), 4);
    EXPECT_EQ(mid.mCurAverageLevel, 3);
    EXPECT_EQ(mid.GetRandomAIRoleLevel(), 2);
    // Against level 3, the average before each call is 0, 4, 2 and 3: below, above, below, equal.
    // That gives the ranges above, under, above and the full window.
    EXPECT_EQ(drawRanges, (std::vector<std::pair<int, int>>{{4, 5}, {1, 2}, {4, 5}, {1, 5}}));
    EXPECT_EQ(mid.mAICount, 4);
    EXPECT_EQ(mid.mTotalLevel, 11);
}

// Uses the initial windows, 10-30 for enemies and 80-100 for the own side. Row 11 fits the first
// and row 12 the second; row 13 has another play type, and row 14 scores 95 but is marked as an
// enemy.
TEST_F(SplashSeating, BotsOnTheOtherSideTakeTheEnemyWindowAndEnemyRows) {
    tables.Put("ferrowick_tbaicharacter",
               std::vector<F::AICharacter>{AiRow(11, 2, 1, 20), AiRow(12, 2, 0, 90),
                                           AiRow(13, 5, 1, 20), AiRow(14, 2, 1, 95)});
    Ready();
    for (int player : {2, 5}) {
        SplashMatchMaker maker;
        maker.myPlayerId = player;
        for (int seat = 1; seat <= 6; ++seat) {
            // Seats 1-3 form one side and 4-6 the other, so a seat is hostile when it and the
            // player fall in different halves. For player 5 that means seats 1-3.
            const bool enemy = (seat <= 3) != (player <= 3);
            EXPECT_EQ(maker._randomGetAIId(seat), enemy ? 11 : 12) << player << " " << seat;
        }
    }
    // Two players with three seats on each side give six matches per side.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "-----对喷匹配日志-----敌方已经匹配到id=11-"), 6);
    EXPECT_EQ(CountLogs(eng::LogType::Log, "-----对喷匹配日志-----我方已经匹配到id=12-"), 6);
}

// Row 2005 holds offsets added to the account's scores, the enemy pair first and the own pair
// second. With both scores at 50, {-10, 10, -5, 5} gives 40-60 for enemies and 45-55 for the own
// side.
TEST_F(SplashSeating, ScoreWindowsComeFromRow2005WithBoundsIncludedElseTheDefaults) {
    tables.Put(
        "ferrowick_tbaicharacter",
        std::vector<F::AICharacter>{AiRow(21, 2, 1, 40), AiRow(22, 2, 1, 60), AiRow(23, 2, 1, 61),
                                    AiRow(24, 2, 0, 45), AiRow(25, 2, 0, 66)});
    configRows.push_back(Cfg(2005, {-10, 10, -5, 5}));
    auto& mgr = Ready();
    mgr.MAccountData->UserRobotScores = 50;
    mgr.MAccountData->EnemyRobotScores = 50;
    SplashMatchMaker maker;
    AfterFirstSettlement();
    maker.ResetPools();
    // With no seats left, _initOtherPlayer still sets the windows but seats nobody, so no draw is
    // used up.
    maker._roomSeatList.clear();  // windows only
    maker._initOtherPlayer();
    EXPECT_EQ(std::make_pair(maker.mEnemyAIMinScores, maker.mEnemyAIMaxScores),
              std::make_pair(40, 60));
    EXPECT_EQ(std::make_pair(maker.mMyAIMinScores, maker.mMyAIMaxScores), std::make_pair(45, 55));
    EXPECT_TRUE(
        Logged("--对喷匹配日志-初始化匹配分数-我方分数50，匹配分数范围=45~55。敌方分数50，"
               "匹配分数范围=40~60。---"));

    // Enemy candidates at both bounds (21, 22, not 23), drawn by index.
    maker.myPlayerId = 1;
    draws = {1};
    drawRanges.clear();
    EXPECT_EQ(maker._randomGetAIId(4), 22);
    EXPECT_EQ(drawRanges.back(), std::make_pair(0, 2));
    // The own side has only 24 in 45-55.
    EXPECT_EQ(maker._randomGetAIId(2), 24);

    // Row 2005 short: the error, and the initial windows, which hold no own-side candidate.
    configRows.back() = Cfg(2005, {1, 2, 3});
    Ready();
    SplashMatchMaker fallback;
    fallback.ResetPools();
    fallback._roomSeatList.clear();
    fallback._initOtherPlayer();
    EXPECT_EQ(CountLogs(eng::LogType::Error, "GameConfig的第2005号的整型参数数组配置参数数量不足4"),
              1);
    EXPECT_EQ(std::make_pair(fallback.mMyAIMinScores, fallback.mMyAIMaxScores),
              std::make_pair(80, 100));
    EXPECT_EQ(std::make_pair(fallback.mEnemyAIMinScores, fallback.mEnemyAIMaxScores),
              std::make_pair(10, 30));
    fallback.myPlayerId = 1;
    EXPECT_EQ(fallback._randomGetAIId(2), 1);
    EXPECT_TRUE(Logged("-----对喷匹配日志-----我方使用默认的id=1-"));
    // The enemy rows score 40, 60 and 61, all outside 10-30, so this side falls back to id 1 too.
    // The fallback needs no table row: the table here starts at 21.
    EXPECT_EQ(fallback._randomGetAIId(5), 1);
    EXPECT_TRUE(Logged("-----对喷匹配日志-----敌方使用默认的id=1-"));
}

// Five robots, 101-105, meet five free seats, so the pool must end exactly empty. Each robot
// leaves the pool when drawn, while roles stay in and may come up again.
TEST_F(SplashSeating, AfterTheFirstSettlementEverySeatGetsABotAndRobotsNeverRepeat) {
    auto& mgr = Ready();
    AfterFirstSettlement();
    SplashMatchMaker maker;
    maker.InitLevelWindow();
    maker.ResetPools();
    ASSERT_EQ(maker._robots.size(), 5u);
    ASSERT_EQ(maker._roles.size(), 3u);  // 1001, 2001, 2002; 3001 is locked
    // Player seat index 3 (seat 4); every later draw takes entry 0: role 1001 each time.
    draws = {3};
    const auto shown = maker._initMainPlayer();
    EXPECT_EQ(maker.myPlayerId, 4);
    EXPECT_EQ(shown.index, 3);
    maker._initOtherPlayer();
    // The player is entered first and the bots follow in ascending seat order.
    EXPECT_EQ(RosterSeats(), (std::vector<int>{4, 1, 2, 3, 5, 6}));
    std::vector<int> indexes;
    for (const auto& entry : maker.otherAddInfoList) {
        EXPECT_EQ(entry.role->Id, 1001);  // roles may repeat
        indexes.push_back(entry.index);
    }
    // An index is the seat number minus one; 3 is absent because the player holds seat 4.
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_TRUE(maker._robots.empty());
    std::vector<std::string> names;
    for (const auto& entry : maker.otherAddInfoList)
        names.push_back(entry.name);
    for (std::size_t i = 1; i < names.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(names[i], names[j]);
    const auto* player = mgr.MRoomData().Find(4);
    ASSERT_NE(player, nullptr);
    // Seats 4-6 get the second camp and factor -1, seats 1-3 factor 1. RandomCampPair was not
    // called, so the pair is still 1 and 2.
    EXPECT_EQ(player->Camp, CombatCamp::Camp2);
    EXPECT_EQ(player->FactorId, -1);
    EXPECT_EQ(mgr.MRoomData().Find(1)->FactorId, 1);
    EXPECT_EQ(mgr.MRoomData().Find(6)->Camp, CombatCamp::Camp2);
}

TEST_F(SplashSeating, ShortPoolsAndMissingLevelsLeaveSeatsEmpty) {
    // Robot 3 stays out of the pool although its AICharacterId is 0 like the others', which leaves
    // three to draw from.
    std::vector<F::Robot> robots{RobotRow(3), RobotRow(101), RobotRow(102), RobotRow(103)};
    tables.Put("ferrowick_tbrobot", robots);
    Ready();
    AfterFirstSettlement();
    SplashMatchMaker maker;
    maker.ResetPools();
    maker._initMainPlayer();  // seat 1
    maker._initOtherPlayer();
    // Three robots for five seats: three bots.
    EXPECT_EQ(RosterSeats().size(), 4u);
    EXPECT_EQ(maker.otherAddInfoList.size(), 3u);
    EXPECT_EQ(maker.mLevelRule.mAICount, 3);

    // A drawn level without a row uses the robot up and counts the seat, which stays empty.
    Ready();
    SplashMatchMaker gap;
    gap.ResetPools();
    // With level 8 and a window of 9-9, each call yields 9, and the level table stops at 3.
    gap.mLevelRule.mRoleLevel = 8;
    gap.mLevelRule.mMinAILevel = 9;
    gap.mLevelRule.mMaxAILevel = 9;
    gap._initMainPlayer();
    gap._initOtherPlayer();
    EXPECT_TRUE(gap.otherAddInfoList.empty());
    EXPECT_TRUE(gap._robots.empty());
    EXPECT_EQ(gap.mLevelRule.mAICount, 3);
    EXPECT_EQ(RosterSeats(), (std::vector<int>{1}));
}

// Rows are taken in table order, and a seat is filled by its first valid row. Rows 3 and 4 both
// fail for seat 3, one for its level and one for its robot, so that seat stays empty. Seat 1 is
// refused because the player holds it, seat 7 because there are six seats, and the second row for
// seat 2 because row 1 filled it.
TEST_F(SplashSeating, TheFirstMatchSeatsExactlyTheValidFirstCombatRows) {
    tables.Put("ferrowick_tbfirstcombat",
               std::vector<F::FirstCombat>{
                   FirstRow(1, 2, 3, 2001001), FirstRow(2, 1, 4, 2001001),  // seat 1
                   FirstRow(3, 3, 4, 9999001),                              // no level row
                   FirstRow(4, 3, 99, 2001001),                             // no robot
                   FirstRow(5, 4, 5, 2002002), FirstRow(6, 7, 6, 2001001),  // seat 7
                   FirstRow(7, 2, 6, 2001001),                              // repeated
                   FirstRow(8, 5, 6, 2001003), FirstRow(9, 6, 7, 2002001)});
    auto& mgr = Ready();
    SplashMatchMaker maker;
    maker.ResetPools();
    draws = {4};  // a drawn seat that the first match does not use
    maker._initMainPlayer();
    EXPECT_EQ(maker.myPlayerId, 1);
    maker._initOtherPlayer();
    EXPECT_EQ(RosterSeats(), (std::vector<int>{1, 2, 4, 5, 6}));
    std::vector<int> ais;
    for (int seat : {2, 4, 5, 6})
        ais.push_back(mgr.MRoomData().Find(seat)->AIId);
    // The AI id is the robot's AICharacterId, set to 200 + id by the fixture: robots 3, 5, 6 and 7
    // give 203, 205, 206 and 207.
    EXPECT_EQ(ais, (std::vector<int>{203, 205, 206, 207}));
    EXPECT_EQ(mgr.MRoomData().Find(4)->RoleConfigId, 2002002);
    EXPECT_EQ(mgr.MRoomData().Find(4)->FactorId, -1);
    ASSERT_EQ(maker.otherAddInfoList.size(), 4u);
    EXPECT_EQ(maker.otherAddInfoList[1].index, 3);
    EXPECT_EQ(maker.otherAddInfoList[1].role->Id, 2002);
    EXPECT_TRUE(Logged("---------配置的首战座位1无效或重复---------"));
    EXPECT_TRUE(Logged("---------配置的首战座位7无效或重复---------"));
    EXPECT_TRUE(Logged("---------配置的首战座位2无效或重复---------"));
    EXPECT_TRUE(Logged("---------配置的首战角色等级id9999001不存在---------"));
    EXPECT_TRUE(Logged("---------配置的首战机器人id99不存在---------"));
    // Levels come straight from the rows here, so the level rule is not asked and counts no bot.
    EXPECT_EQ(maker.mLevelRule.mAICount, 0);
}

TEST_F(SplashSeating, ATrialRoleIsSeatedWhileTheWindowComesFromTheSelectedRole) {
    configRows[1] = Cfg(1002, {1, 2, 3, 2, 1, 2});
    auto& mgr = Ready();
    int role = 0, left = 0;
    // The call has to come before the two writes below, which go through the record it makes.
    mgr.HasTryUseRole(role, left);  // creates the record
    mgr.mTryUseData->TryUseRoleId = 2002;
    mgr.mTryUseData->TryUseSetTimeTicks = now;
    AfterFirstSettlement();
    SplashMatchMaker maker;
    maker.InitLevelWindow();
    // The window is read from the selected role 1001, not from the trial role 2002. Both are at
    // level 1, so only this id tells them apart.
    EXPECT_EQ(maker.mLocalRoleLevelConfig->Id, 1001001);
    EXPECT_EQ(maker.mLevelRule.mMaxAILevel, 3);
    maker.ResetPools();
    const auto shown = maker._initMainPlayer();
    EXPECT_EQ(mgr.MRoomData().LocalPlayerRoleLevelConfigId, 2002001);
    EXPECT_EQ(mgr.MRoomData().Find(1)->RoleConfigId, 2002001);
    ASSERT_NE(shown.role, nullptr);
    EXPECT_EQ(shown.role->Id, 2002);
}

}  // namespace
}  // namespace seating_test
