/*
 * Checks the entry into the beginner match, which seats the local player and two bots in the room
 * data, sets the Guide state and starts a scene switch. The fixture fills the scene and robot
 * tables in memory and puts a hook in place of the switch, so the tests see just the requested
 * scene id. The player's role comes from the account data, while the bots' AI ids come from the
 * robot rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

F::Robot RobotRow(int id, int aiCharacter) {
    auto row = Blank<F::Robot>();
    row.Id = id;
    row.AICharacterId = aiCharacter;
    return row;
}

// The beginner match's entry over test tables; the scene switch it starts is recorded.
class GuideEntry : public ProfileTest {
protected:
    std::vector<int> switches;

    GuideEntry() {
        auto scene = Blank<F::Scene>();
        scene.Id = 3;
        scene.Name = "Scene_Guide_01";
        scene.Type = "Combat";
        tables.Put("ferrowick_tbscene", std::vector<F::Scene>{scene});
        tables.Put("ferrowick_tbrobot", std::vector<F::Robot>{RobotRow(1, 301), RobotRow(2, 302)});
        // The hook is static and captures this fixture, so the destructor clears it; a later call
        // would otherwise reach a destroyed object.
        GamePlayState::startSceneSwitch = [this](int id) { switches.push_back(id); };
    }
    ~GuideEntry() override { GamePlayState::startSceneSwitch = nullptr; }
};

TEST_F(GuideEntry, SeatsThePlayerAgainstTwoBotsAndChangesToTheBeginnerMatch) {
    auto& data = Load();
    data.MAccountData->SelectedRoleLevelId = 1002001;
    Utils::EnterCombatGuideScene();

    const RoomData& room = data.MRoomData();
    EXPECT_EQ(room.LocalPlayerId, 1);
    EXPECT_EQ(room.LocalPlayerRoleLevelConfigId, 1002001);
    EXPECT_EQ(room.MaxPlayerNum, 6);
    ASSERT_TRUE(room.PlayerIdList);
    EXPECT_EQ(*room.PlayerIdList, (std::vector<int>{1, 4, 5}));
    struct Seat {
        int id, roleLevel, ai, factor;
        CombatCamp camp;
    };
    // Robot rows 1 and 2 supply the AI ids 301 and 302 for seats 4 and 5; the player's own AI id
    // is 0.
    const Seat seats[] = {{1, 1002001, 0, 1, CombatCamp::Camp1},
                          {4, 1001001, 301, 1, CombatCamp::Camp2},
                          {5, 1001001, 302, 1, CombatCamp::Camp2}};
    for (const Seat& s : seats) {
        const RoomInfo* info = room.Find(s.id);
        ASSERT_NE(info, nullptr) << s.id;
        EXPECT_EQ(info->RoleConfigId, s.roleLevel) << s.id;
        EXPECT_EQ(info->AIId, s.ai) << s.id;
        EXPECT_EQ(info->FactorId, s.factor) << s.id;
        EXPECT_EQ(info->Camp, s.camp) << s.id;
    }
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Guide);
    EXPECT_EQ(switches, std::vector<int>{3});
}

TEST_F(GuideEntry, EnteringFromTheHubRebuildsTheModesWithoutLeavingTheOldOne) {
    Load();
    auto& logic = GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    logic.MGamePlayMgr()->ChangeGamePlayState(GamePlayStateType::Arena);  // no row 4: logs only
    Utils::EnterCombatGuideScene();
    // Leaving a mode would log this text, so its absence shows that the Arena state was dropped
    // without being left.
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "触发停止战斗"));
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Guide);
    // The roster the entry built is still there for the switch.
    EXPECT_EQ(GameDataMgr::Instance().MRoomData().PlayerIdList->size(), 3u);
}

TEST_F(GuideEntry, MissingRobotIsLoggedAndSeatsNobody) {
    auto& data = Load();
    // Seats the player first, so the list can be seen to stay at {1} when robot 9 has no row.
    data.SetRoomInfo(1, 1001001, 1, CombatCamp::Camp1, 6);
    Utils::AddGuideAIPlayer(4, 1001001, 9, CombatCamp::Camp2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-AddGuideAIPlayerError with RobotId9---"));
    EXPECT_EQ(data.MRoomData().Find(4), nullptr);
    EXPECT_EQ(*data.MRoomData().PlayerIdList, std::vector<int>{1});

    // With robot 2 missing, seat 4 is still filled, seat 5 stays empty, and the match is entered
    // all the same.
    tables.Put("ferrowick_tbrobot", std::vector<F::Robot>{RobotRow(1, 301)});
    Restart();
    Utils::EnterCombatGuideScene();
    // The manager is fetched anew after Restart, as `data` refers to the one from before it.
    EXPECT_EQ(*GameDataMgr::Instance().MRoomData().PlayerIdList, (std::vector<int>{1, 4}));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-AddGuideAIPlayerError with RobotId2---"));
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Guide);
}

}  // namespace
}  // namespace profile_test
