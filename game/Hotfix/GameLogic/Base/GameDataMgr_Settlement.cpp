// The settlement record, the reward draws and the bot difficulty scores.
#include <algorithm>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/WeightedRandomMultiplier.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/EnumNames.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

using cfg::Ferrowick::RewardType;

namespace {

// Stage two of the reward draw: a RewardLib row id among the library's rows (1 when none).
int DrawLibraryRow(const cfg::Tables& tables, int library) {
    WeightedRandomMultiplier rows;
    std::vector<int> pairs;
    for (const auto* row : tables.TbRewardLib().DataList()) {
        if (row->RewardId == library) {
            // GetResult takes a flat list of id and weight: rows 11 and 12 with rates 30 and 70
            // give {11, 30, 12, 70}, and the result is a row id.
            pairs.push_back(row->Id);
            pairs.push_back(row->RewardRate);
        }
    }
    return rows.GetResult(pairs);
}

// Stage one of the draw: box.Rate already has the flat id and weight form, and the result is the
// RewardId that DrawLibraryRow filters by.
int DrawLibrary(const cfg::Ferrowick::Reward& box) {
    WeightedRandomMultiplier libraries;
    return libraries.GetResult(box.Rate);
}

// The upper bound is tested last, so it wins if the bounds are crossed: Clamp(5, 10, 3) gives 3.
int Clamp(int v, int lo, int hi) {
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

}  // namespace

// Returns the rows in table order, or an empty list without tables. The pointers belong to the
// tables, not to the caller.
std::vector<const cfg::Ferrowick::Reward*> GameDataMgr::GetRewardListByType(RewardType type) const {
    std::vector<const cfg::Ferrowick::Reward*> out;
    if (!ConfigTables)
        return out;
    for (const auto* row : ConfigTables->TbReward().DataList())
        if (row->Type == type)
            out.push_back(row);
    return out;
}

// Draws a library from the box, then a row from that library, and accepts the row only if its item
// exists in the item table. Both outputs are zeroed first, so they are 0 whenever it returns
// false.
bool GameDataMgr::GetRewardItem(const cfg::Ferrowick::Reward* box, int& itemId, int& count) const {
    itemId = 0;
    count = 0;
    if (box == nullptr || !ConfigTables) {
        eng::LogError("------GetRewardItem-奖励宝箱不存在-----");
        return false;
    }
    int rowId = DrawLibraryRow(*ConfigTables, DrawLibrary(*box));
    const auto* lib = ConfigTables->TbRewardLib().GetOrDefault(rowId);
    if (lib == nullptr) {
        eng::LogError(fmt::format("------GetRewardItem-奖励库{}不存在-----", rowId));
        return false;
    }
    if (ConfigTables->TbItem().GetOrDefault(lib->ItemId) == nullptr) {
        eng::LogError(fmt::format("------GetRewardItem-奖励道具{}不存在-----", lib->ItemId));
        return false;
    }
    itemId = lib->ItemId;
    count = lib->ItemNum;
    return true;
}

bool GameDataMgr::GetLookAdReward(RewardType type, int& itemId, int& count, std::string& background,
                                  std::string& area) const {
    itemId = 0;
    count = 0;
    background.clear();
    area.clear();
    auto boxes = GetRewardListByType(type);
    if (boxes.empty()) {
        const char* name = cfg::Ferrowick::EnumMemberName(type);
        eng::LogError(fmt::format("------GetLookAdReward-无可用的宝箱-{}----",
                                  name ? name : std::to_string(static_cast<int>(type))));
        return false;
    }
    // The index depends on RandomRange leaving out its upper bound: three boxes must give 0 to 2.
    const auto* box = boxes[static_cast<std::size_t>(
        ProfileServices::RandomRange(0, static_cast<int>(boxes.size())))];
    // Set before the draw, so both texts describe the chosen box even when GetRewardItem then
    // returns false.
    background = box->BG;
    area = box->Area;
    return GetRewardItem(box, itemId, count);
}

// More than a getter: it draws the reward, moves the bot scores, ends a role trial and saves the
// account. Every failing check comes before the first of these changes, so an empty result leaves
// the profile untouched. The drawn item is only reported, not added to the account here.
std::optional<SettlementData> GameDataMgr::GetSettlementData(int result, int brawlRank) {
    if (!ConfigTables || !MAccountData)
        return std::nullopt;
    SettlementData data;
    // Only the value 2 is a loss; any other result counts as a win.
    data.IsWin = result != 2;
    data.IsFirst = GetInt(StaticValue::LS_ISFirstSettlement, 0) == 0;
    auto boxes = GetRewardListByType(data.IsFirst ? RewardType::FirstReward : RewardType::Random);
    if (boxes.empty()) {
        eng::LogError("------GetSettlementData-无可用的宝箱-----");
        return std::nullopt;
    }
    const auto* box = boxes[static_cast<std::size_t>(
        ProfileServices::RandomRange(0, static_cast<int>(boxes.size())))];
    int rowId = DrawLibraryRow(*ConfigTables, DrawLibrary(*box));
    const auto* lib = ConfigTables->TbRewardLib().GetOrDefault(rowId);
    if (lib == nullptr) {
        eng::LogError(fmt::format("------GetSettlementData-奖励库{}不存在-----", rowId));
        return std::nullopt;
    }
    const auto* item = ConfigTables->TbItem().GetOrDefault(lib->ItemId);
    if (item == nullptr) {
        eng::LogError(fmt::format("------GetSettlementData-奖励道具{}不存在-----", lib->ItemId));
        return std::nullopt;
    }
    data.ItemId = lib->ItemId;
    data.ItemNum = lib->ItemNum;
    data.ItemIcon = item->Icon;
    data.LookAdResult = WeightedRandomMultiplier().GetResult(lib->ADRate);

    const auto* splash = ConfigTables->TbGameConfig().GetOrDefault(2002);
    const auto* brawl = ConfigTables->TbGameConfig().GetOrDefault(2001);
    AccountData& a = *MAccountData;
    const GamePlayStateType state = CombatLogicSingleton::Instance().playState;
    if (state == GamePlayStateType::Combat && splash != nullptr) {
        // A win takes p[2] from the user's bots and gives p[3] to the enemy's; a loss adds p[4]
        // and takes p[5]. With p[2] = 3 and p[3] = 2, a win turns scores of 10 and 10 into 7 and
        // 12. A list that is too short leaves both scores alone.
        const auto& p = splash->IntParams;
        if (data.IsWin && p.size() >= 5) {
            a.UserRobotScores -= p[2];
            a.EnemyRobotScores += p[3];
        } else if (!data.IsWin && p.size() >= 7) {
            a.UserRobotScores += p[4];
            a.EnemyRobotScores -= p[5];
        }
    } else if (state == GamePlayStateType::Brawl && brawl != nullptr) {
        // From index 3 on, the list holds pairs of rank and score change. Rank 3 expects the value
        // 3 at p[7] and adds p[8]; rank 8 uses p[17] and p[18], hence the minimum of 19 entries.
        const auto& p = brawl->IntParams;
        if (p.size() >= 19 && brawlRank >= 1 && brawlRank <= 8 &&
            p[static_cast<std::size_t>(2 * brawlRank + 1)] == brawlRank)
            a.BrawlEnemyRobotScores += p[static_cast<std::size_t>(2 * brawlRank + 2)];
    }
    RecordCombatResult(data.IsWin);
    // The limits apply after every settlement, whatever the play state, and before the save, so
    // the stored scores lie within the configured range.
    if (splash != nullptr && splash->IntParams.size() >= 8) {
        a.UserRobotScores = Clamp(a.UserRobotScores, splash->IntParams[6], splash->IntParams[7]);
        a.EnemyRobotScores = Clamp(a.EnemyRobotScores, splash->IntParams[6], splash->IntParams[7]);
    }
    if (brawl != nullptr && brawl->IntParams.size() >= 3)
        a.BrawlEnemyRobotScores =
            Clamp(a.BrawlEnemyRobotScores, brawl->IntParams[1], brawl->IntParams[2]);
    SaveAccountInfo();
    return data;
}

// Notes the outcome and the role that played, then ends any trial. A trial role lasts for one
// recorded match, won or lost, because its id and time are zeroed and saved at the end.
void GameDataMgr::RecordCombatResult(bool won) {
    mIsLastFailed = !won;
    if (!mTryUseData)
        mTryUseData.emplace();
    int trial = mTryUseData->TryUseRoleId;
    if (trial == 0) {
        // The role id is the level id without its last three digits: 12003 gives 12.
        SettlementRoleId = MAccountData ? MAccountData->SelectedRoleLevelId / 1000 : 0;
    } else {
        SettlementRoleId = trial;
        // Only a won trial is offered for unlocking; a loss leaves an earlier offer in place.
        if (won)
            mTryUnlockRoleId = trial;
    }
    mTryUseData->TryUseRoleId = 0;
    mTryUseData->TryUseSetTimeTicks = 0;
    SaveTryUseData();
}

// Hands the id out once: reading clears it, and further calls return 0 until another trial is won.
int GameDataMgr::TryUnlockRoleId() {
    int id = mTryUnlockRoleId;
    mTryUnlockRoleId = 0;
    return id;
}

}  // namespace Marrowfen::Quillory
