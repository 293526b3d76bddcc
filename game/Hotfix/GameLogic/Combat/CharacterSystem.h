#pragma once

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"

namespace Marrowfen::Quillory {

// A fighter's logic object: its side and its role row. Combat grows it into the whole fighter.
class CharacterSystem {
public:
    int PlayerId = 0;
    CombatCamp MCamp = CombatCamp::None;
    // The role row; the tables live for the run.
    const cfg::Ferrowick::Role* roleCfg = nullptr;
};

}  // namespace Marrowfen::Quillory
