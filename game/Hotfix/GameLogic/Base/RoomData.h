#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/RoomInfo.h"

namespace Marrowfen::Quillory {

// The roster of the next match; seats enumerate in the order they were added.
class RoomData {
public:
    using SkinDic = OrderedMap<cfg::Ferrowick::SkinType, int>;

    int LocalPlayerId = 0;
    int LocalPlayerRoleLevelConfigId = 0;
    int MaxPlayerNum = 0;
    // Absent until the first seat.
    std::optional<std::vector<int>> PlayerIdList;
    std::optional<OrderedMap<int, RoomInfo>> InfoDic;

    // A seat already present keeps its first entry. The colour comes from the tuning asset's
    // camp table (entry 0 for a camp outside it).
    void AddPlayer(int playerId, int roleLevelId, int aiId, int factorId, const SkinDic& skins,
                   CombatCamp camp, const std::string& name);
    void ResetData();
    std::string GetPlayerName(int playerId) const;
    int GetRoleLevelConfiId(int playerId) const;
    // The seat's own map, or a new empty one.
    SkinDic GetRoleNewSkinDic(int playerId) const;
    const RoomInfo* Find(int playerId) const;
};

}  // namespace Marrowfen::Quillory
