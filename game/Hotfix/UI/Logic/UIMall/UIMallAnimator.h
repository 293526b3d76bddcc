#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class ShopRenewalUISchedule;
}
namespace eng::ui {
class Image;
}

namespace Hotfix::UI {

// Cycles the pool card's gacha previews: at each end of the card's looping clip the second
// preview moves to the first and the next schedule row's icon loads into the second.
class UIMallAnimator : public eng::Component {
public:
    eng::Ref<eng::ui::Image> mItemIcon1;
    eng::Ref<eng::ui::Image> mItemIcon2;

    std::vector<const cfg::Ferrowick::ShopRenewalUISchedule*> mGachaItems;
    int mNewIndex = 2;

    // The schedule rows are taken when the card is created.
    void OnWake() override;
    // The named message the card's looping clip sends at each cycle's end.
    void OnAnimationEnd(const std::string& argument);
};

}  // namespace Hotfix::UI
