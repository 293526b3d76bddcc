// The countdown pop-up's widget part.
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Connects the pop-up's code to its template by storing a pointer to each widget found by path.
// BindWidget returns a reference, so these fields, null until then, are set once this returns.
void UIMainCityObtainCountdownReward::BindWidgets() {
    mTextCountdownTime = &BindWidget<eng::ui::Label>("mTextCountdownTime", {"TextCountdownTime"});
    mTextTip = &BindWidget<eng::ui::Label>("mTextTip", {"TextTip"});
    mBtnExit = &BindWidget<eng::ui::Button>("mBtnExit", {"BtnExit"});
    mBtnLookAd = &BindWidget<eng::ui::Button>("mBtnLookAd", {"BtnLookAd"});
    mBtnResult = &BindWidget<eng::ui::Button>("mBtnResult", {"BtnResult"});
    mNegoCollection = &BindWidget<eng::GameObject>("mNegoCollection", {"NegoCollection"});
    // The path leads through NegoLotArea, which is also bound on its own below; renaming that node
    // means changing both lines.
    mImgLotArea = &BindWidget<eng::ui::RawImage>("mImgLotArea", {"NegoLotArea/ImgLotArea"});
    mNegoLotArea = &BindWidget<eng::ui::Image>("mNegoLotArea", {"NegoLotArea"});
    mNegoLot = &BindWidget<eng::ui::Image>("mNegoLot", {"NegoLot"});
}

}  // namespace Hotfix::UI
