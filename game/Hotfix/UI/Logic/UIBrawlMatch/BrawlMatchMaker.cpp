/*
 * Seats a brawl by drawing from shrinking lists of seats and camps. Init fills the lists,
 * GetRandomSeat takes one seat out, RandomCamp gives the seats their camps, and RandomSeatdown
 * puts the local player first and bots on the seats left. Each fighter goes both to the shared
 * game data and to mAddInfoList, which keeps the seating order. The level and score windows must
 * be set before a bot is drawn, since the bot's level and AI id depend on them.
 */
#include "Hotfix/UI/Logic/UIBrawlMatch/BrawlMatchMaker.h"

#include <algorithm>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "engine/log/log.h"

namespace Hotfix::UI {

namespace {

using Marrowfen::Quillory::GameDataMgr;
namespace ProfileServices = Marrowfen::Quillory::ProfileServices;

// Draws entry RandomRange(0, n) of a list; -1 for an empty one (nothing drawn).
template <class List>
int DrawIndex(const List& list) {
    if (list.empty())
        return -1;
    const int n = static_cast<int>(list.size());
    // The clamp keeps the index valid even if the draw returns its upper bound: with three
    // entries, 3 becomes 2.
    return std::clamp(ProfileServices::RandomRange(0, n), 0, n - 1);
}

// Draws without putting back, so repeated calls give the entries in random order, each once.
// Drawing index 1 from {1, 2, 3} returns 2 and leaves {1, 3}. An empty list gives the fallback.
template <class T>
int TakeEntry(std::vector<T>& list, T fallback) {
    const int k = DrawIndex(list);
    if (k < 0)
        return fallback;
    const T value = list[static_cast<std::size_t>(k)];
    list.erase(list.begin() + k);
    return value;
}

}  // namespace

void BrawlMatchMaker::Init() {
    mSeatList.clear();
    mCampList.clear();
    for (int i = 1; i <= 8; ++i) {
        mSeatList.push_back(i);
        mCampList.push_back(i);
    }
    roomCapacity = 8;
}

// The seat leaves the free list here, which keeps RandomSeatdown from giving it to a bot as well.
// 0 means no seat was left.
int BrawlMatchMaker::GetRandomSeat() {
    return TakeEntry(mSeatList, 0);
}

// Walks the seats upward from 1 while camps are drawn at random, so no two seats share a camp. It
// empties mCampList, and a further shuffle needs Init first.
void BrawlMatchMaker::RandomCamp() {
    for (int seat = 1; !mCampList.empty(); ++seat)
        SeatCamp[seat] = static_cast<CombatCamp>(TakeEntry(mCampList, 0));
}

void BrawlMatchMaker::InitLevelWindow() {
    auto& data = GameDataMgr::Instance();
    mLocalRoleLevelConfig = data.GetRoleLevelConfig(data.GetCombatRoleLevelId());
    if (mLevelRule.InitLevelWindow(data.ConfigTables.get(), mLocalRoleLevelConfig))
        eng::LogInfo(
            fmt::format("--吃鸡随机获得AI等级--选中角色等级{}，初始化最小等级：{}，最大等级{}",
                        mLevelRule.mRoleLevel, mLevelRule.mMinAILevel, mLevelRule.mMaxAILevel));
}

void BrawlMatchMaker::RandomSeatdown() {
    auto& data = GameDataMgr::Instance();
    mAddInfoList.clear();
    // mLocalPlayerSeatId must already have come from GetRandomSeat; the loop below fills whatever
    // is still in mSeatList.
    OnPlayerSeatdown(mLocalPlayerSeatId, true);
    const int base = data.MAccountData ? data.MAccountData->BrawlEnemyRobotScores : 0;
    const auto* offsets =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(2004) : nullptr;
    // Both offsets are added to the account's score: a base of 100 with offsets -20 and 30 gives
    // 80 to 130. With fewer than two parameters the window is 10 either side, here 90 to 110.
    if (offsets != nullptr && offsets->IntParams.size() >= 2) {
        mMinAIScore = base + offsets->IntParams[0];
        mMaxAIScore = base + offsets->IntParams[1];
    } else {
        mMinAIScore = base - 10;
        mMaxAIScore = base + 10;
        eng::LogError("-----吃鸡匹配日志---GameConfig的第2004号的整型参数数组配置参数数量不足2-");
    }
    eng::LogInfo(fmt::format("-----吃鸡匹配日志-----AI平均分={}-匹配分数范围={}~{}-", base,
                             mMinAIScore, mMaxAIScore));
    while (!mSeatList.empty())
        OnPlayerSeatdown(TakeEntry(mSeatList, 0), false);
}

void BrawlMatchMaker::OnPlayerSeatdown(int seat, bool local) {
    auto& data = GameDataMgr::Instance();
    const auto found = SeatCamp.find(seat);
    // A seat without an entry in SeatCamp is still filled, with camp None.
    const CombatCamp camp = found == SeatCamp.end() ? CombatCamp::None : found->second;
    const int factor = SideFactor(seat);
    if (local) {
        const int roleLevel = data.GetCombatRoleLevelId();
        const auto* role = data.GetRoleConfig(roleLevel);
        data.SetRoomInfo(seat, roleLevel, factor, camp, roomCapacity);
        std::string name;
        if (data.MAccountData && data.MAccountData->AccountName)
            name = *data.MAccountData->AccountName;
        mAddInfoList.push_back({seat, role, name, true, camp});
        return;
    }
    const auto* role = GetRandomRole();
    const auto* robot = GetRandomRobot();
    // A missing role, robot or level row leaves the seat without a fighter and without a list
    // entry, so mAddInfoList can be shorter than the room's capacity.
    if (role == nullptr || robot == nullptr)
        return;
    const int level = GetRandomAIRoleLevel();
    const auto* row = data.GetRoleLevelByRoleIdAndLevel(role->Id, level);
    if (row == nullptr)
        return;
    const int aiId = GetRandomAIId();
    data.AddAIPlayer(seat, row->Id, robot->Id, aiId, factor, camp);
    mAddInfoList.push_back(
        {seat, role, data.GetCurLanguageText(fmt::format("RobotName{}", robot->Id)), false, camp});
}

// The unlocked roles are collected on the first call and kept, even if the list is empty, so the
// config tables must be loaded by then. Drawn roles stay in the list and may repeat among bots.
const cfg::Ferrowick::Role* BrawlMatchMaker::GetRandomRole() {
    if (!_roles) {
        _roles.emplace();
        if (const auto& tables = GameDataMgr::Instance().ConfigTables)
            for (const auto* role : tables->TbRole().DataList())
                if (role->Locked == 0)
                    _roles->push_back(role);
    }
    const int k = DrawIndex(*_roles);
    return k < 0 ? nullptr : (*_roles)[static_cast<std::size_t>(k)];
}

const cfg::Ferrowick::Robot* BrawlMatchMaker::GetRandomRobot() {
    if (!_robots) {
        _robots.emplace();
        if (const auto& tables = GameDataMgr::Instance().ConfigTables)
            for (const auto* robot : tables->TbRobot().DataList())
                if (robot->Id >= 100)
                    _robots->push_back(robot);
    }
    const int k = DrawIndex(*_robots);
    if (k < 0)
        return nullptr;
    const auto* robot = (*_robots)[static_cast<std::size_t>(k)];
    // A drawn robot is removed, so no two bots share an id and therefore a RobotName text. Once
    // the list runs out, nullptr makes the caller skip the seat.
    _robots->erase(_robots->begin() + k);
    return robot;
}

int BrawlMatchMaker::GetRandomAIRoleLevel() {
    const int level = mLevelRule.GetRandomAIRoleLevel();
    eng::LogInfo(fmt::format(
        "--吃鸡随机获得AI等级--当前是第{}个--随机等级是{}--平均等级是{}，等级总和是{}-",
        mLevelRule.mAICount, level, mLevelRule.mCurAverageLevel, mLevelRule.mTotalLevel));
    return level;
}

// Candidates are gathered anew on each call from the current score window, both ends included.
// Nothing is removed, so several bots may get the same id; with no match the default 105 is used.
int BrawlMatchMaker::GetRandomAIId() const {
    std::vector<int> candidates;
    if (const auto& tables = GameDataMgr::Instance().ConfigTables)
        for (const auto* row : tables->TbAICharacter().DataList())
            if (row->GamePlayType == 5 && row->Scores >= mMinAIScore && row->Scores <= mMaxAIScore)
                candidates.push_back(row->Id);
    const int k = DrawIndex(candidates);
    if (k >= 0) {
        const int id = candidates[static_cast<std::size_t>(k)];
        eng::LogInfo(fmt::format("-----吃鸡匹配日志-----已经匹配到id={}-", id));
        return id;
    }
    eng::LogInfo(fmt::format("-----吃鸡匹配日志-----2使用默认的id={}-", 105));
    return 105;
}

}  // namespace Hotfix::UI
