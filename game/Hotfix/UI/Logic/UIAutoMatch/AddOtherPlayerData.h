#pragma once

#include <string>

namespace cfg::Ferrowick {
class Role;
}

namespace Hotfix::UI {

// One bot for the splash match-making screen to show: the seat anchor's index (seat - 1), the
// bot's role row and its display name.
struct AddOtherPlayerData {
    int index = 0;
    const cfg::Ferrowick::Role* role = nullptr;
    std::string name;
};

}  // namespace Hotfix::UI
