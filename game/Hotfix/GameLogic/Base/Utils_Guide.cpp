// The beginner match's roster and entry.
#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kGuideRoomCapacity = 6;
constexpr int kGuideBotRoleLevelId = 1001001;

}  // namespace

// The room, both bots and the game logic are set up before the state changes to Guide, so the new
// state starts with a full roster. Both bots join Camp2 against the player's Camp1.
void Utils::EnterCombatGuideScene() {
    if (AnalyticsAgent::Instance != nullptr)
        AnalyticsAgent::Instance->LogNewBeginnerLevelStart();
    GameDataMgr& data = GameDataMgr::Instance();
    // Without account data the player enters with role level id 0.
    const int roleLevelId = data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
    data.SetRoomInfo(1, roleLevelId, 1, CombatCamp::Camp1, kGuideRoomCapacity);
    // The first number is the seat and the third the robot's table id: seat 4 gets robot 1, seat 5
    // robot 2.
    AddGuideAIPlayer(4, kGuideBotRoleLevelId, 1, CombatCamp::Camp2);
    AddGuideAIPlayer(5, kGuideBotRoleLevelId, 2, CombatCamp::Camp2);
    GameLogicSingleton& logic = GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    logic.MGamePlayMgr()->ChangeGamePlayState(GamePlayStateType::Guide);
}

void Utils::AddGuideAIPlayer(int playerId, int roleLevelId, int robotId, CombatCamp camp) {
    GameDataMgr& data = GameDataMgr::Instance();
    // Unloaded tables end in the same null, and the same log, as an unknown id.
    const cfg::Ferrowick::Robot* robot =
        data.ConfigTables ? data.ConfigTables->TbRobot().GetOrDefault(robotId) : nullptr;
    if (robot == nullptr) {
        eng::LogError(fmt::format("-AddGuideAIPlayerError with RobotId{0}---", robotId));
        return;
    }
    data.AddAIPlayer(playerId, roleLevelId, robot->Id, robot->AICharacterId, 1, camp);
}

}  // namespace Marrowfen::Quillory
