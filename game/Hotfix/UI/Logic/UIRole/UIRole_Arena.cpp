// The training arena entry of the roles screen: the shown role against fourteen dummies.
#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/UIRole/UIRole.h"
#include "engine/log/log.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::GameDataMgr;
namespace Profile = Marrowfen::Quillory::ProfileServices;
constexpr int kPlayerId = 1;
constexpr int kRoomCapacity = 15;
// Seats 4 to 17 inclusive give 14 dummies, which with the player make up the 15 of kRoomCapacity,
// so the three constants change together.
constexpr int kFirstDummySeat = 4;
constexpr int kLastDummySeat = 17;
constexpr int kDummyRobotId = 1;
}  // namespace

void UIRole::onBtnGotoArena() {
    auto& data = GameDataMgr::Instance();
    const int playerCamp = Profile::RandomRange(1, 9);
    // The upper bound is exclusive, as the row draw in AddTrainingDummies relies on, so camps run
    // from 1 to 8. Drawing again until the two differ keeps the dummies off the player's side;
    // they all share this one camp.
    int dummyCamp = Profile::RandomRange(1, 9);
    while (dummyCamp == playerCamp)
        dummyCamp = Profile::RandomRange(1, 9);
    data.SetRoomInfo(kPlayerId, _mCurShowRoleLevelId, 1, static_cast<CombatCamp>(playerCamp),
                     kRoomCapacity);
    auto& logic = Marrowfen::Quillory::GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    logic.MGamePlayMgr()->ChangeGamePlayState(Marrowfen::Quillory::GamePlayStateType::Arena);
    // This reads the player's role-level id from the room data, so it has to come after
    // SetRoomInfo.
    AddTrainingDummies(dummyCamp);

    // Reporting is optional: without a config row or an analytics agent it is skipped and the
    // screen still closes.
    if (const auto* row = data.GetRoleLevelConfig(_mCurShowRoleLevelId)) {
        if (auto* analytics = Marrowfen::Quillory::AnalyticsAgent::Instance) {
            const std::string roleId = std::to_string(row->RoleId);
            analytics->LogStartGameEvent("训练场", roleId);
            analytics->LogTryUse(roleId, data.HasRole(row->RoleId));
        }
    }
    CloseSelf(*this);
}

// The dummies are drawn from the role-level rows of the wanted level; without such a row, or
// without the dummies' robot row, the draw would never end, so none are added.
void UIRole::AddTrainingDummies(int dummyCamp) {
    auto& data = GameDataMgr::Instance();
    const int rosterId = data.MRoomData().LocalPlayerRoleLevelConfigId;
    // The last two digits of the id are taken as the level, with 0 counted as 1: 110103 gives 3
    // and 110100 gives 1.
    const int level = rosterId % 100 == 0 ? 1 : rosterId % 100;
    const auto* robot =
        data.ConfigTables ? data.ConfigTables->TbRobot().GetOrDefault(kDummyRobotId) : nullptr;
    // Both branches yield a temporary vector, and binding it to a const reference keeps it alive
    // to the end of the method.
    const auto& rows = data.ConfigTables ? data.ConfigTables->TbRoleLevel().DataList()
                                         : std::vector<const cfg::Ferrowick::RoleLevel*>{};
    bool hasLevel = false;
    for (const auto* row : rows)
        hasLevel = hasLevel || row->Level == level;
    if (robot == nullptr || !hasLevel || rosterId < 0) {
        eng::LogError(
            fmt::format("训练场缺少等级{0}的角色等级配置或机器人配置，不添加木桩", level));
        return;
    }
    const int count = static_cast<int>(rows.size());
    for (int seat = kFirstDummySeat; seat <= kLastDummySeat; ++seat) {
        const cfg::Ferrowick::RoleLevel* row = nullptr;
        // Rows of other levels are thrown back, so the matching rows are equally likely and one
        // row may fill several seats.
        do
            row = rows[static_cast<std::size_t>(Profile::RandomRange(0, count))];
        while (row->Level != level);
        data.AddAIPlayer(seat, row->Id, robot->Id, robot->AICharacterId, 1,
                         static_cast<CombatCamp>(dummyCamp));
    }
}

}  // namespace Hotfix::UI
