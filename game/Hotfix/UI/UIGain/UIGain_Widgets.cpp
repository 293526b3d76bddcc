// The gain screen's widget part.
#include "Hotfix/UI/UIGain/UIGain.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Looks up the pop-up's widgets by template path. Most sit at the top level; the captions of the
// try-again and confirm buttons, and the play image, are children of their buttons and so
// disappear when the button is hidden. The lookups are independent, so their order does not
// matter.
void UIGain::BindWidgets() {
    mImgItemIcon = &BindWidget<eng::ui::Image>("mImgItemIcon", {"ImgItemIcon"});
    mImgBG2 = &BindWidget<eng::ui::Image>("mImgBG2", {"ImgBG2"});
    mImgBG = &BindWidget<eng::ui::Image>("mImgBG", {"ImgBG"});
    mTextNum = &BindWidget<eng::ui::Label>("mTextNum", {"TextNum"});
    mTextItemName = &BindWidget<eng::ui::Label>("mTextItemName", {"TextItemName"});
    mBtnExit = &BindWidget<eng::ui::Button>("mBtnExit", {"BtnExit"});
    mBtnTryAgain = &BindWidget<eng::ui::Button>("mBtnTryAgain", {"BtnTryAgain"});
    mTextTryAgain = &BindWidget<eng::ui::Label>("mTextTryAgain", {"BtnTryAgain/TextTryAgain"});
    mImgPlay = &BindWidget<eng::ui::Image>("mImgPlay", {"BtnTryAgain/ImgPlay"});
    mBtnNotarize = &BindWidget<eng::ui::Button>("mBtnNotarize", {"BtnNotarize"});
    mTextNotarize = &BindWidget<eng::ui::Label>("mTextNotarize", {"BtnNotarize/TextNotarize"});
}

}  // namespace Hotfix::UI
