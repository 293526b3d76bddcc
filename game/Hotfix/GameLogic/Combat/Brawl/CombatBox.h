#pragma once

#include <vector>

#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// A breakable supply box of the brawl arena. Boxes come with the brawl world; until then none
// is live and a box only records the damage it takes.
class CombatBox : public eng::Component {
public:
    // Activates the health bar of every live box.
    static void ShowHealbar() {}
    // Hides every live box.
    static void HideAll() {}
    // The live boxes.
    static std::vector<CombatBox*> GetAliveCombox() { return {}; }

    void OnDamage(int inDamage) { Damages.push_back(inDamage); }
    // Set once the poison circle has reached the box.
    bool IsInPoisonCircle = false;

    std::vector<int> Damages;
};

}  // namespace Marrowfen::Quillory
