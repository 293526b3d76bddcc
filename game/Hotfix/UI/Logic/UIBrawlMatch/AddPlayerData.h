#pragma once

#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"

namespace cfg::Ferrowick {
class Role;
}

namespace Hotfix::UI {

// One fighter for the brawl match-making screen to show, the player first.
struct AddPlayerData {
    int MSeatId = 0;
    const cfg::Ferrowick::Role* MRole = nullptr;
    std::string MName;
    bool MIsLocalPlayer = false;
    Marrowfen::Quillory::CombatCamp MCamp = Marrowfen::Quillory::CombatCamp::None;
};

}  // namespace Hotfix::UI
