// The older reward screen's widget part.
#include "Hotfix/UI/UIMainCityReward/UIMainCityReward.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the older reward screen's widget pointers from its template. They are null until this has
// run, so code that uses them has to come after it.
void UIMainCityReward::BindWidgets() {
    mImgRewardIcon = &BindWidget<eng::ui::Image>("mImgRewardIcon", {"ImgRewardIcon"});
    mTextRewardValue = &BindWidget<eng::ui::Label>("mTextRewardValue", {"TextRewardValue"});
    // The raw image lies under NegoLot here, not under NegoLotArea as in the reward collection
    // screen.
    mImgLotArea = &BindWidget<eng::ui::RawImage>("mImgLotArea", {"NegoLot/ImgLotArea"});
    mTextTip = &BindWidget<eng::ui::Label>("mTextTip", {"TextTip"});
    mTextTip2 = &BindWidget<eng::ui::Label>("mTextTip2", {"TextTip2"});
    mNegoLot = &BindWidget<eng::ui::Image>("mNegoLot", {"NegoLot"});
    mBtnResult = &BindWidget<eng::ui::Button>("mBtnResult", {"BtnResult"});
}

}  // namespace Hotfix::UI
