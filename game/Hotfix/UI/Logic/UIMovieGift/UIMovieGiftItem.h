#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class Shop;
}
namespace eng::ui {
class Button;
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// One advert gift: its icon, its state ("立即领取" or the cooldown) and its lock. A tap plays a
// rewarded advert; a watched one hands the row to the result callback and counts the watch.
class UIMovieGiftItem : public eng::Component {
public:
    using ResultAction = std::function<void(int itemId, int itemNum, const cfg::Ferrowick::Shop&)>;

    eng::Ref<eng::ui::Image> ImgItemIcon;
    eng::Ref<eng::ui::Label> TextTip;
    eng::Ref<eng::GameObject> ImgLocked;

    const cfg::Ferrowick::Shop* mShopConfig = nullptr;
    ResultAction mShowRewardResultAction;
    float LeftCd = 0.f;
    int leftSeconds = 0;
    eng::Ref<eng::ui::Button> mBtn;

    void InitData(const cfg::Ferrowick::Shop& row, ResultAction action);
    void onBtnLookAdClicked();
    // The advert's answer; needs no widget, so an answer after the screen closed still grants
    // and counts, and only a live widget shows the new state.
    static void _onLookDiamondAd(eng::Ref<UIMovieGiftItem> widget, const cfg::Ferrowick::Shop* row,
                                 ResultAction action, bool success);

    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ShowState(int remainingTimes, int cooldown);
    void SetLocked(bool locked);
};

}  // namespace Hotfix::UI
