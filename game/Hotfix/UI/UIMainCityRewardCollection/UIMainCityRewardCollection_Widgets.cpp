// The reward collection screen's widget part.
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the reward collection screen's widget pointers from its template, by node path and
// expected type. The cells in mRewardItemList are not bound here.
void UIMainCityRewardCollection::BindWidgets() {
    mTextTip = &BindWidget<eng::ui::Label>("mTextTip", {"TextTip"});
    mNegoCollection = &BindWidget<eng::GameObject>("mNegoCollection", {"NegoCollection"});
    mImgLotArea = &BindWidget<eng::ui::RawImage>("mImgLotArea", {"NegoLotArea/ImgLotArea"});
    mNegoLotArea = &BindWidget<eng::ui::Image>("mNegoLotArea", {"NegoLotArea"});
    mNegoLot = &BindWidget<eng::ui::Image>("mNegoLot", {"NegoLot"});
    // Taken as a bare object, unlike the image NegoLot, so a component on it would have to be
    // fetched separately.
    mNegoLot_01 = &BindWidget<eng::GameObject>("mNegoLot_01", {"NegoLot_01"});
    mBtnResult = &BindWidget<eng::ui::Button>("mBtnResult", {"BtnResult"});
}

}  // namespace Hotfix::UI
