/*
 * Builds a new account's state in two steps: the int constructor makes the collections present but
 * empty and sets the scores, then SetBornData replaces most of that from game-config rows. Row
 * 2003 is required and fully checked before the first field changes, so a missing or malformed row
 * leaves the record as it was. Rows 2001 and 2002 are optional.
 */
#include "Hotfix/GameLogic/Base/AccountData.h"

#include <set>
#include <stdexcept>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"

namespace Marrowfen::Quillory {

AccountData::AccountData(int) {
    RoleList.emplace();
    ItemInfoDic.emplace();
    UnrecordItemInfoDic.emplace();
    FetchedTrophyIdList.emplace();
    WornNewSkinDic.emplace();
    UnlockedNewSkinDic.emplace();
    UserRobotScores = 80;
    EnemyRobotScores = 30;
}

void AccountData::SetBornData(const cfg::Tables& tables, std::string lastLoginTime) {
    const auto* born = tables.TbGameConfig().GetOrDefault(2003);
    if (born == nullptr)
        throw std::runtime_error(
            "game-config row 2003 (the new account's role and items) is "
            "missing");
    const auto& params = born->IntParams;
    // One id plus whole pairs gives an odd count: {1, 10, 5} means role 1 and five of item 10.
    if (params.empty() || params.size() % 2 == 0)
        throw std::runtime_error(
            "game-config row 2003 must hold a role-level id followed by (item id, count) pairs");
    std::set<int> seen;
    // Steps over the ids alone, so two items may share a count.
    for (std::size_t i = 1; i + 1 < params.size(); i += 2)
        if (!seen.insert(params[i]).second)
            throw std::runtime_error("game-config row 2003 lists item " +
                                     std::to_string(params[i]) + " twice");

    RoleList = std::vector<int>{params[0]};
    SelectedRoleLevelId = params[0];
    ItemInfoDic.emplace();
    UnrecordItemInfoDic.emplace();
    FetchedTrophyIdList.emplace();
    WornNewSkinDic.emplace();
    UnlockedNewSkinDic.emplace();
    // The role from row 2003 stays first; the level 0 ids follow in DataList order.
    for (const auto* row : tables.TbRoleLevel().DataList())
        if (row->Level == 0)
            RoleList->push_back(row->Id);
    for (std::size_t i = 1; i + 1 < params.size(); i += 2)
        ItemInfoDic->Set(params[i], params[i + 1]);
    LastLoginTime = std::move(lastLoginTime);
    TodayPlayTimes = 0;
    TodayLookAdvTimes = 0;
    AccountName = "Varn Shooter";
    CachedTrophyNum = 0;
    const auto* brawl = tables.TbGameConfig().GetOrDefault(2001);
    BrawlEnemyRobotScores =
        brawl != nullptr && !brawl->IntParams.empty() ? brawl->IntParams[0] : 20;
    const auto* splash = tables.TbGameConfig().GetOrDefault(2002);
    if (splash != nullptr && !splash->IntParams.empty()) {
        UserRobotScores = splash->IntParams[0];
        // With one value in the row the enemy score keeps what it had, 30 after the int
        // constructor.
        EnemyRobotScores = splash->IntParams.size() > 1 ? splash->IntParams[1] : EnemyRobotScores;
    }
}

}  // namespace Marrowfen::Quillory
