/*
 * A plain value record that RoomData::AddPlayer fills once per seat and stores under the player
 * id; until then its ids are 0 and its name is empty.
 */
#pragma once

#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/OrderedMap.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/SkinType.h"
#include "engine/core/color.h"

namespace Marrowfen::Quillory {

// One fighter of the next match.
class RoomInfo {
public:
    int RoleConfigId = 0;
    int AIId = 0;
    int FactorId = 0;
    OrderedMap<cfg::Ferrowick::SkinType, int> SkinDic;
    CombatCamp Camp = CombatCamp::None;
    std::string Name;
    eng::Color CampColor{};
};

}  // namespace Marrowfen::Quillory
