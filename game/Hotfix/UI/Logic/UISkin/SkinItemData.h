#pragma once

#include <string>

namespace Hotfix::UI {

// One skin cell's data: the skin (= its item), its rarity and icon, whether it is the previewed
// skin of its part and whether the player owns it.
class SkinItemData {
public:
    int Id = 0;
    int Rare = 0;
    std::string Icon;
    bool isSelected = false;
    bool isHave = false;
};

}  // namespace Hotfix::UI
