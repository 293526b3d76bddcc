// The shop's widget part.
#include "Hotfix/UI/UIMall/UIMall.h"

#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the shop's widget pointers from its template. The tab labels are found under their
// buttons, so moving a button in the template takes its label's path along.
void UIMall::BindWidgets() {
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"BtnReturn"});
    mBtnPromotion = &BindWidget<eng::ui::Button>("mBtnPromotion", {"BtnPromotion"});
    mBtnSkin = &BindWidget<eng::ui::Button>("mBtnSkin", {"BtnSkin"});
    mBtnRes = &BindWidget<eng::ui::Button>("mBtnRes", {"BtnRes"});
    mTextPromotion = &BindWidget<eng::ui::Label>("mTextPromotion", {"BtnPromotion/TextPromotion"});
    mTextSkin = &BindWidget<eng::ui::Label>("mTextSkin", {"BtnSkin/TextSkin"});
    mTextRes = &BindWidget<eng::ui::Label>("mTextRes", {"BtnRes/TextRes"});
    mScrollMall = &BindWidget<eng::ui::ScrollView>("mScrollMall", {"ScrollMall"});
    // The content is two levels below the scroll view, through Viewport; the shop's entries are
    // instanced under this box.
    mContent = &BindWidget<eng::ui::RectBox>("mContent", {"ScrollMall/Viewport/NegoContent"});
}

}  // namespace Hotfix::UI
