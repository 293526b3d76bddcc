/*
 * Fills the six seats of a splash match from the config tables and the account data. The camps,
 * the bot level window and the pools of free seats, robots and roles must be ready before anyone
 * is seated. The player comes next and the bots last, because their side and score range depend on
 * the player's seat. Each seated bot is added through GameDataMgr and also to the list that the
 * screen shows. Until the first settlement flag is set, a fixed table seats the bots instead of
 * random draws.
 */
#include "Hotfix/UI/Logic/UIAutoMatch/SplashMatchMaker.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "engine/log/log.h"

namespace Hotfix::UI {

namespace {

using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::StaticValue;
namespace ProfileServices = Marrowfen::Quillory::ProfileServices;

constexpr int kSeats = 6;

// Entry RandomRange(0, n) of a list; null for an empty one (nothing drawn).
template <class T>
T* DrawEntry(const std::vector<T*>& list) {
    if (list.empty())
        return nullptr;
    // The clamp keeps the index valid even if the draw returns its upper bound: with 4 entries a
    // result of 4 becomes 3.
    return list[static_cast<std::size_t>(
        std::clamp(ProfileServices::RandomRange(0, static_cast<int>(list.size())), 0,
                   static_cast<int>(list.size()) - 1))];
}

bool FirstSettlementSeen() {
    return GameDataMgr::Instance().GetInt(StaticValue::LS_ISFirstSettlement) != 0;
}

}  // namespace

void SplashMatchMaker::RandomCampPair() {
    // The defaults are set first, so every early return leaves a usable pair.
    mCamp1 = CombatCamp::Camp1;
    mCamp2 = CombatCamp::Camp2;
    const auto& tables = GameDataMgr::Instance().ConfigTables;
    const auto* row = tables ? tables->TbGameConfig().GetOrDefault(1003) : nullptr;
    if (row == nullptr)
        return;
    const auto& values = row->IntParams;
    const int n = static_cast<int>(values.size());
    if (n < 2)
        return;
    // Pairs lie side by side, so the index is always even: with six values, a draw of 1 gives
    // index 2 and the camps at 2 and 3. The upper check below keeps i + 1 inside the list.
    const int i = 2 * ProfileServices::RandomRange(0, n / 2);
    if (i < 1 || i >= n - 1)
        return;
    // A second draw decides whether the pair is swapped, so either camp can land on side 1.
    const bool keep = ProfileServices::RandomRange(0, 2) == 0;
    const int first = keep ? values[i] : values[i + 1];
    const int second = keep ? values[i + 1] : values[i];
    mCamp1 = static_cast<CombatCamp>(first);
    mCamp2 = static_cast<CombatCamp>(second);
}

void SplashMatchMaker::InitLevelWindow() {
    auto& data = GameDataMgr::Instance();
    const int selected = data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
    mLocalRoleLevelConfig = data.GetRoleLevelConfig(selected);
    if (mLevelRule.InitLevelWindow(data.ConfigTables.get(), mLocalRoleLevelConfig))
        eng::LogInfo(
            fmt::format("--对喷随机获得AI等级--选中角色等级{}，初始化最小等级：{}，最大等级{}",
                        mLevelRule.mRoleLevel, mLevelRule.mMinAILevel, mLevelRule.mMaxAILevel));
}

// Must run before the player is seated, since the seat draw takes from this list. Without config
// tables only the seats are filled.
void SplashMatchMaker::ResetPools() {
    _roomSeatList.clear();
    for (int seat = 1; seat <= kSeats; ++seat)
        _roomSeatList.push_back(seat);
    _robots.clear();
    _roles.clear();
    const auto& tables = GameDataMgr::Instance().ConfigTables;
    if (!tables)
        return;
    for (const auto* robot : tables->TbRobot().DataList())
        if (robot->Id >= 100)
            _robots.push_back(robot);
    for (const auto* role : tables->TbRole().DataList())
        if (role->Locked == 0)
            _roles.push_back(role);
}

// Draws a seat and removes it, so no seat is given out twice; 0 means none are left.
int SplashMatchMaker::_randomGetRoomSeat() {
    if (_roomSeatList.empty())
        return 0;
    const int n = static_cast<int>(_roomSeatList.size());
    const int k = std::clamp(ProfileServices::RandomRange(0, n), 0, n - 1);
    const int seat = _roomSeatList[static_cast<std::size_t>(k)];
    _roomSeatList.erase(_roomSeatList.begin() + k);
    return seat;
}

// The role stays in the list, so several seats may get the same one.
const cfg::Ferrowick::Role* SplashMatchMaker::_randomGetRole() const {
    return DrawEntry(_roles);
}

// Unlike a role, the robot leaves the pool, so it is not drawn again before the next ResetPools.
const cfg::Ferrowick::Robot* SplashMatchMaker::_randomGetRobot() {
    const auto* robot = DrawEntry(_robots);
    if (robot != nullptr)
        _robots.erase(std::find(_robots.begin(), _robots.end(), robot));
    return robot;
}

int SplashMatchMaker::GetRandomAIRoleLevel(int seat) {
    const int level = mLevelRule.GetRandomAIRoleLevel();
    eng::LogInfo(fmt::format(
        "--对喷匹配日志-座位{}-当前是第{}个--随机等级是{}--平均等级是{}，等级总和是{}-", seat,
        mLevelRule.mAICount, level, mLevelRule.mCurAverageLevel, mLevelRule.mTotalLevel));
    return level;
}

bool SplashMatchMaker::IsEnemySeat(int seat) const {
    // Reads myPlayerId, which must be set first: for a player on seat 2, seats 4 to 6 are the
    // enemy's.
    return (seat <= 3 && myPlayerId >= 4) || (seat >= 4 && myPlayerId <= 3);
}

// Collects the rows of play type 2 that match the side and whose score lies in that side's range,
// both ends included, and draws one of them. Id 1 is the fallback when nothing fits.
int SplashMatchMaker::_randomGetAIId(int seat) const {
    const bool enemy = IsEnemySeat(seat);
    const int low = enemy ? mEnemyAIMinScores : mMyAIMinScores;
    const int high = enemy ? mEnemyAIMaxScores : mMyAIMaxScores;
    std::vector<const cfg::Ferrowick::AICharacter*> candidates;
    const auto& tables = GameDataMgr::Instance().ConfigTables;
    if (tables)
        for (const auto* row : tables->TbAICharacter().DataList())
            if (row->GamePlayType == 2 && row->IsEnemy == (enemy ? 1 : 0) && row->Scores >= low &&
                row->Scores <= high)
                candidates.push_back(row);
    const char* side = enemy ? "敌方" : "我方";
    if (const auto* pick = DrawEntry(candidates)) {
        eng::LogInfo(fmt::format("-----对喷匹配日志-----{}已经匹配到id={}-", side, pick->Id));
        return pick->Id;
    }
    eng::LogInfo(fmt::format("-----对喷匹配日志-----{}使用默认的id={}-", side, 1));
    return 1;
}

AddOtherPlayerData SplashMatchMaker::_initMainPlayer() {
    auto& data = GameDataMgr::Instance();
    // The seat is drawn in either case, but before the first settlement the player sits on seat 1
    // with the side 1 values set below. The fixed bots do not use the seat list, so the unused
    // draw does not affect them.
    const int seat = _randomGetRoomSeat();
    CombatCamp camp = mCamp1;
    int factor = 1;
    if (FirstSettlementSeen()) {
        myPlayerId = seat;
        camp = SideCamp(seat);
        factor = SideFactor(seat);
    } else {
        myPlayerId = 1;
    }
    const int roleLevel = data.GetCombatRoleLevelId();
    const auto* role = data.GetRoleConfig(roleLevel);
    data.SetRoomInfo(myPlayerId, roleLevel, factor, camp, kSeats);
    std::string name;
    if (data.MAccountData && data.MAccountData->AccountName)
        name = *data.MAccountData->AccountName;
    return AddOtherPlayerData{myPlayerId - 1, role, name};
}

void SplashMatchMaker::_initOtherPlayer() {
    auto& data = GameDataMgr::Instance();
    const int user = data.MAccountData ? data.MAccountData->UserRobotScores : 0;
    const int enemy = data.MAccountData ? data.MAccountData->EnemyRobotScores : 0;
    const auto* offsets =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(2005) : nullptr;
    // The row holds offsets to the account's scores, in the order enemy minimum, enemy maximum,
    // own minimum, own maximum: an enemy score of 50 with offsets -10 and 10 gives 40 to 60.
    // Without them the current ranges stay.
    if (offsets != nullptr && offsets->IntParams.size() >= 4) {
        const auto& p = offsets->IntParams;
        mEnemyAIMinScores = enemy + p[0];
        mEnemyAIMaxScores = enemy + p[1];
        mMyAIMinScores = user + p[2];
        mMyAIMaxScores = user + p[3];
    } else {
        eng::LogError("-----对喷匹配日志---GameConfig的第2005号的整型参数数组配置参数数量不足4-");
    }
    eng::LogInfo(fmt::format(
        "--对喷匹配日志-初始化匹配分数-我方分数{}，匹配分数范围={}~{}。敌方分数{}，匹配分数范围={}~"
        "{}。---",
        user, mMyAIMinScores, mMyAIMaxScores, enemy, mEnemyAIMinScores, mEnemyAIMaxScores));
    otherAddInfoList.clear();
    if (FirstSettlementSeen())
        SeatRandomBots();
    else
        SeatFirstCombatBots();
}

void SplashMatchMaker::SeatRandomBots() {
    auto& data = GameDataMgr::Instance();
    // Each pass takes a seat out first, so the loop ends even when a draw fails; such a seat stays
    // empty.
    while (!_roomSeatList.empty()) {
        const int seat = _randomGetRoomSeat();
        const auto* role = _randomGetRole();
        const auto* robot = _randomGetRobot();
        if (role == nullptr || robot == nullptr)
            continue;
        const int level = GetRandomAIRoleLevel(seat);
        // AddAIPlayer takes a role level id, so the drawn role and level are turned into a table
        // row first.
        const auto* row = data.GetRoleLevelByRoleIdAndLevel(role->Id, level);
        if (row == nullptr)
            continue;
        const int aiId = _randomGetAIId(seat);
        data.AddAIPlayer(seat, row->Id, robot->Id, aiId, SideFactor(seat), SideCamp(seat));
        otherAddInfoList.push_back(
            {seat - 1, role, data.GetCurLanguageText(fmt::format("RobotName{}", robot->Id))});
    }
}

void SplashMatchMaker::SeatFirstCombatBots() {
    auto& data = GameDataMgr::Instance();
    if (!data.ConfigTables)
        return;
    const auto& tables = *data.ConfigTables;
    std::set<int> taken{myPlayerId};
    for (const auto* entry : tables.TbFirstCombat().DataList()) {
        // A row that seats nobody (the player's seat, one outside the six, or a seat an earlier
        // row took) would be dropped by the roster yet still be shown.
        if (entry->SeatId < 2 || entry->SeatId > kSeats || taken.count(entry->SeatId) != 0) {
            eng::LogError(
                fmt::format("---------配置的首战座位{}无效或重复---------", entry->SeatId));
            continue;
        }
        const auto* level = tables.TbRoleLevel().GetOrDefault(entry->RoleLevelId);
        if (level == nullptr) {
            eng::LogError(
                fmt::format("---------配置的首战角色等级id{}不存在---------", entry->RoleLevelId));
            continue;
        }
        const auto* robot = tables.TbRobot().GetOrDefault(entry->RobotId);
        if (robot == nullptr) {
            eng::LogError(
                fmt::format("---------配置的首战机器人id{}不存在---------", entry->RobotId));
            continue;
        }
        const auto* role = tables.TbRole().GetOrDefault(level->RoleId);
        if (role == nullptr)
            continue;
        const int seat = entry->SeatId;
        // The AI id comes from the robot's own row here, not from the score ranges that random
        // bots use.
        data.AddAIPlayer(seat, level->Id, robot->Id, robot->AICharacterId, SideFactor(seat),
                         SideCamp(seat));
        // Marked only after all lookups succeed, so a rejected row leaves its seat open to a later
        // one.
        taken.insert(seat);
        otherAddInfoList.push_back(
            {seat - 1, role, data.GetCurLanguageText(fmt::format("RobotName{}", robot->Id))});
    }
}

}  // namespace Hotfix::UI
