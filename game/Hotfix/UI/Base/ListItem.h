#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// One cell of the gacha reel: the item's name and icon over two backgrounds tinted by rarity.
class ListItem : public eng::Component {
public:
    eng::Ref<eng::ui::Image> BG;
    eng::Ref<eng::ui::Image> BG2;
    eng::Ref<eng::ui::Label> Index;  // optional
    eng::Ref<eng::ui::Label> TimeNmae;
    eng::Ref<eng::ui::Image> IconImage;

    // The name is shown as the table has it, not through the language table.
    void SetData(int index, const std::string& name, const std::string& icon, int rarity);
    void SetData(int index);
};

}  // namespace Hotfix::UI
