#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace eng::ui

namespace Hotfix::UI {

class RewardCollectionParams;

// 已废弃，请使用 UIMainCityRewardCollection -> UIGain 发奖。
// The older single-item reward screen: it credits one already drawn item itself, after a
// scratch card when asked. Nothing opens it.
class UIMainCityReward : public KpTinyGameGUI::Runtime::UIScreen {
public:
    RewardCollectionParams* mParams = nullptr;

    eng::ui::Image* mImgRewardIcon = nullptr;
    eng::ui::Label* mTextRewardValue = nullptr;
    eng::ui::RawImage* mImgLotArea = nullptr;
    eng::ui::Label* mTextTip = nullptr;
    eng::ui::Label* mTextTip2 = nullptr;  // not driven
    eng::ui::Image* mNegoLot = nullptr;
    eng::ui::Button* mBtnResult = nullptr;

    void onBtnResultClicked();

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void ShowItem(int itemNum, int stackNum, const std::string& icon);
    void StartScratch();
    // Marks the reward fetched, credits the item and shows the way out.
    void Grant();

    eng::AnyRef mParamRef;  // keeps the shared record alive
};

}  // namespace Hotfix::UI
