#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// One reward cell of the collection screen: the item's icon and its count.
class UIRewardCollectionItem : public eng::Component {
public:
    eng::Ref<eng::ui::Image> Icon;
    eng::Ref<eng::ui::Label> Num;

    // An item without a row leaves the cell as it is.
    void SetData(int inItemId, int inItemNum);
};

}  // namespace Hotfix::UI
