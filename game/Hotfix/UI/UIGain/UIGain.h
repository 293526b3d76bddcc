#pragma once

#include <utility>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace cfg::Ferrowick {
class Item;
}

namespace eng::ui {
class Button;
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

class UIGainData;

// The item-gain pop-up: one item per page, each credited when it is shown; a page may offer
// the item again for a rewarded advert, whose extra shows as a page of its own.
class UIGain : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // The open parameter (shared with the opener, which sees what the screen writes into it).
    UIGainData* mUIGainData = nullptr;
    int mItemId = 0;
    int mItemNum = 0;
    // Always the open parameter's inRewards (null without a parameter).
    std::vector<std::pair<int, int>>* mRewards = nullptr;

    eng::ui::Image* mImgItemIcon = nullptr;
    eng::ui::Image* mImgBG2 = nullptr;
    eng::ui::Image* mImgBG = nullptr;  // not driven
    eng::ui::Label* mTextNum = nullptr;
    eng::ui::Label* mTextItemName = nullptr;
    eng::ui::Button* mBtnExit = nullptr;
    eng::ui::Button* mBtnTryAgain = nullptr;
    eng::ui::Label* mTextTryAgain = nullptr;
    eng::ui::Image* mImgPlay = nullptr;  // not driven
    eng::ui::Button* mBtnNotarize = nullptr;
    eng::ui::Label* mTextNotarize = nullptr;

    void onBtnExit();
    void onBtnTryAgain();
    void OnAdLookOver(bool success);

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool, eng::AnyRef) override {}
    void onUIDestroy() override;

private:
    void BindWidgets();
    // Shows and credits the next page of the kept parameter.
    void ShowPage();
    static const cfg::Ferrowick::Item* FindItem(int id);
    eng::AnyRef mParamRef;  // keeps the shared record alive
};

}  // namespace Hotfix::UI
