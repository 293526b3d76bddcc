#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/OrderedMap.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/SkinType.h"

namespace cfg {
class Tables;
}

namespace Marrowfen::Quillory {

using SkinType = cfg::Ferrowick::SkinType;
using SkinMap = OrderedMap<SkinType, int>;

// The account record (key "AAA"). Absent collections and strings are nullopt: absent and empty
// are written differently ("null" and "[]").
class AccountData {
public:
    // Sets nothing (the reader's form).
    AccountData() = default;
    // A new account's defaults: the collections and the scores 80 and 30. The argument is unused.
    explicit AccountData(int unused);

    // Fills a new account from game-config rows 2001, 2002 and 2003; throws when 2003 is missing
    // or malformed. The skins are set by the caller (they need the profile's skin rules).
    void SetBornData(const cfg::Tables& tables, std::string lastLoginTime);

    std::optional<std::vector<int>> RoleList;
    int SelectedRoleLevelId = 0;
    std::optional<OrderedMap<int, int>> ItemInfoDic;
    std::optional<OrderedMap<int, int>> UnrecordItemInfoDic;
    std::optional<std::vector<int>> FetchedTrophyIdList;
    // ISO 8601 text as stored, kept as it is; nothing reads it. A date-time is never absent.
    std::string LastLoginTime = "0001-01-01T00:00:00";
    int TodayPlayTimes = 0;
    int TodayLookAdvTimes = 0;
    std::optional<std::string> AccountName;
    int UserRobotScores = 0;
    int EnemyRobotScores = 0;
    int BrawlEnemyRobotScores = 0;
    std::optional<OrderedMap<int, SkinMap>> WornNewSkinDic;
    std::optional<OrderedMap<int, OrderedMap<SkinType, std::vector<int>>>> UnlockedNewSkinDic;
    int CachedTrophyNum = 0;

    friend bool operator==(const AccountData&, const AccountData&) = default;
};

}  // namespace Marrowfen::Quillory
