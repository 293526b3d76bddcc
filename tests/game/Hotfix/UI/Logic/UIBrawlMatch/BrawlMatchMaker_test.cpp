/*
 * Runs BrawlMatchMaker through its complete seating and checks camps, score and level windows, and
 * the roster. SeatAll carries out the steps in the order they depend on, with the local seat
 * chosen before the bots sit down. One test swaps in a seeded generator to try many seatings; the
 * others rely on the fixture's draws, which take the lowest value when nothing is scripted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "../UIAutoMatch/SeatingTables.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/BrawlMatchMaker.h"

namespace seating_test {
namespace {

using Hotfix::UI::BrawlMatchMaker;
using Marrowfen::Quillory::CombatCamp;
namespace ProfileServices = Marrowfen::Quillory::ProfileServices;

// Replaces the robots with ten drawable ones, more than the seven bots a full room needs. The AI
// rows put scores at and just past the bounds of a 40-60 window, and row 11 has the splash play
// type.
class BrawlSeating : public SeatingTest {
protected:
    BrawlSeating() {
        std::vector<F::Robot> robots;
        for (int id = 101; id <= 110; ++id)
            robots.push_back(RobotRow(id));
        tables.Put("ferrowick_tbrobot", robots);
        tables.Put("ferrowick_tbaicharacter",
                   std::vector<F::AICharacter>{AiRow(101, 5, 0, 40), AiRow(102, 5, 1, 60),
                                               AiRow(103, 5, 1, 61), AiRow(11, 2, 1, 50)});
    }

    // The whole seating of the screen's open, in its order.
    void SeatAll(BrawlMatchMaker& maker) {
        maker.Init();
        maker.mLocalPlayerSeatId = maker.GetRandomSeat();
        maker.RandomCamp();
        maker.InitLevelWindow();
        maker.RandomSeatdown();
    }
};

TEST_F(BrawlSeating, CampsAreAPermutationAndFactorsFollowTheSeat) {
    Ready();
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        ProfileServices::SetRandom(
            [&rng](int a, int b) {
                // The standard distribution includes both ends, so b - 1 keeps the upper bound
                // exclusive. An empty range returns its lower bound, since the distribution needs
                // a <= b.
                return b <= a ? a : std::uniform_int_distribution<int>(a, b - 1)(rng);
            },
            [](float a, float) { return a; });
        // Clears the previous seed's seats, so that the eight counted below belong to this run.
        GameDataMgr::Instance().MRoomData().ResetData();
        BrawlMatchMaker maker;
        SeatAll(maker);
        std::vector<int> camps;
        for (const auto& [seat, camp] : maker.SeatCamp)
            camps.push_back(static_cast<int>(camp));
        std::sort(camps.begin(), camps.end());
        // Once sorted, the list equals 1-8 only if each camp was given out exactly once.
        ASSERT_EQ(camps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << seed;
        auto& room = GameDataMgr::Instance().MRoomData();
        ASSERT_EQ(room.InfoDic->size(), 8u) << seed;
        for (const auto& [seat, info] : *room.InfoDic) {
            // The factor depends on the seat alone: 1 for seats 1-4 and -1 for 5-8, whichever camp
            // the seat drew.
            EXPECT_EQ(info.FactorId, seat <= 4 ? 1 : -1) << seed;
            EXPECT_EQ(info.Camp, maker.SeatCamp.at(seat)) << seed;
        }
        ASSERT_TRUE(maker.mAddInfoList.front().MIsLocalPlayer);
        EXPECT_EQ(maker.mAddInfoList.front().MSeatId, maker.mLocalPlayerSeatId);
        EXPECT_EQ(room.LocalPlayerId, maker.mLocalPlayerSeatId);
        EXPECT_EQ(room.MaxPlayerNum, 8);
    }
}

// Row 2004 holds two offsets around the account's score: 50 with {-10, 10} gives 40-60. A row that
// is too short logs an error and uses ten either side, so 200 gives 190-210.
TEST_F(BrawlSeating, TheScoreWindowComesFromRow2004ElseTenEitherSide) {
    configRows.push_back(Cfg(2004, {-10, 10}));
    auto& mgr = Ready();
    mgr.MAccountData->BrawlEnemyRobotScores = 50;
    BrawlMatchMaker maker;
    SeatAll(maker);
    EXPECT_EQ(std::make_pair(maker.mMinAIScore, maker.mMaxAIScore), std::make_pair(40, 60));
    EXPECT_TRUE(Logged("-----吃鸡匹配日志-----AI平均分=50-匹配分数范围=40~60-"));
    // Type-5 rows inside the window whatever IsEnemy says; the splash row 11 never.
    std::set<int> ais;
    for (const auto& [seat, info] : *mgr.MRoomData().InfoDic)
        if (info.AIId != 0)
            ais.insert(info.AIId);
    EXPECT_EQ(ais, (std::set<int>{101}));  // every draw takes entry 0
    // The candidates are 101 and 102, so index 1 is 102, whose score of 60 lies on the included
    // upper bound. Row 103, at 61, is left out.
    draws = {1};
    EXPECT_EQ(maker.GetRandomAIId(), 102);
    EXPECT_TRUE(Logged("-----吃鸡匹配日志-----已经匹配到id=102-"));

    configRows.back() = Cfg(2004, {5});
    auto& short2004 = Ready();
    // A score of 200 moves the window past each AI row, so no candidate is left and the default id
    // 105 is used. That id has no row in the table here.
    short2004.MAccountData->BrawlEnemyRobotScores = 200;
    BrawlMatchMaker fallback;
    SeatAll(fallback);
    EXPECT_EQ(std::make_pair(fallback.mMinAIScore, fallback.mMaxAIScore), std::make_pair(190, 210));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "GameConfig的第2004号的整型参数数组配置参数数量不足2"),
              1);
    EXPECT_EQ(short2004.MRoomData().Find(fallback.mAddInfoList.back().MSeatId)->AIId, 105);
    EXPECT_TRUE(Logged("-----吃鸡匹配日志-----2使用默认的id=105-"));
}

// In this mode the trial role also supplies the level config for the window, unlike the splash
// seating, where the selected role does. Level 1 reads the triple 1, 2, 3, so bots range from 2 to
// 3.
TEST_F(BrawlSeating, ATrialRoleDrivesTheRosterAndTheLevelWindow) {
    configRows[1] = Cfg(1002, {1, 2, 3, 2, 1, 2});
    auto& mgr = Ready();
    int role = 0, left = 0;
    mgr.HasTryUseRole(role, left);
    mgr.mTryUseData->TryUseRoleId = 2002;
    mgr.mTryUseData->TryUseSetTimeTicks = now;
    BrawlMatchMaker maker;
    SeatAll(maker);
    ASSERT_NE(maker.mLocalRoleLevelConfig, nullptr);
    EXPECT_EQ(maker.mLocalRoleLevelConfig->Id, 2002001);
    EXPECT_EQ(maker.mLevelRule.mMinAILevel, 2);
    EXPECT_EQ(mgr.MRoomData().Find(maker.mLocalPlayerSeatId)->RoleConfigId, 2002001);
    EXPECT_EQ(maker.mAddInfoList.front().MRole->Id, 2002);
    EXPECT_TRUE(Logged("--吃鸡随机获得AI等级--选中角色等级1，初始化最小等级：2，最大等级3"));
    // One message per bot: eight seats less the player's.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "--吃鸡随机获得AI等级--当前是第"), 7);
}

// Robot 7 is not drawn, so two bots join the player. The seat list still runs empty, because a
// seat is used up even when no robot is left for it.
TEST_F(BrawlSeating, FewerRobotsThanSeatsLeaveSeatsEmpty) {
    tables.Put("ferrowick_tbrobot",
               std::vector<F::Robot>{RobotRow(7), RobotRow(101), RobotRow(102)});
    auto& mgr = Ready();
    BrawlMatchMaker maker;
    SeatAll(maker);
    EXPECT_EQ(mgr.MRoomData().InfoDic->size(), 3u);
    EXPECT_EQ(maker.mAddInfoList.size(), 3u);
    EXPECT_TRUE(maker.mSeatList.empty());
}

}  // namespace
}  // namespace seating_test
