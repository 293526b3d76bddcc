#pragma once

#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"

namespace cfg::Ferrowick {
class CombatItem;
}

namespace Marrowfen::Quillory {

// The trap a grenade leaves where it lands. Traps come with the brawl world; until then one
// only records how it was set up.
class CombatTrapItem : public eng::Component {
public:
    struct Setup {
        int effectId = 0;
        int ownerId = 0;
        CombatCamp camp = CombatCamp::None;
        const cfg::Ferrowick::CombatItem* row = nullptr;
        float paintRadius = 0.f;
    };

    void Initialize(int effectId, int ownerId, CombatCamp camp,
                    const cfg::Ferrowick::CombatItem* row, float paintRadius) {
        Setups.push_back({effectId, ownerId, camp, row, paintRadius});
    }

    std::vector<Setup> Setups;
};

}  // namespace Marrowfen::Quillory
