// The trophy road's widget part.
#include "Hotfix/UI/UITrophy/UITrophy.h"

#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the private pointers that the public accessors hand out, so those return null before this
// has run. mContentRT and segTemplate_ are not set here.
void UITrophy::BindWidgets() {
    using eng::ui::Button;
    mNegoList = &BindWidget<eng::GameObject>("mNegoList", {"NegoList"});
    // The next three nest strictly: scroll view, viewport, content. Moving one in the prefab
    // changes the paths below it.
    mNegoScrollView =
        &BindWidget<eng::ui::ScrollView>("mNegoScrollView", {"NegoList/NegoScrollView"});
    mNegoViewport =
        &BindWidget<eng::ui::RectBox>("mNegoViewport", {"NegoList/NegoScrollView/NegoViewport"});
    mNegoContent = &BindWidget<eng::ui::RectBox>(
        "mNegoContent", {"NegoList/NegoScrollView/NegoViewport/NegoContent"});
    // The object and the label are siblings at the top level, so hiding one leaves the other.
    mNegoCurTrophyNum = &BindWidget<eng::GameObject>("mNegoCurTrophyNum", {"NegoCurTrophyNum"});
    mTextCurTrophyNum = &BindWidget<eng::ui::Label>("mTextCurTrophyNum", {"TextCurTrophyNum"});
    mBtnScrollLeft = &BindWidget<Button>("mBtnScrollLeft", {"BtnScrollLeft"});
    mBtnScrollRight = &BindWidget<Button>("mBtnScrollRight", {"BtnScrollRight"});
    mBtnReturn = &BindWidget<Button>("mBtnReturn", {"BtnReturn"});
}

}  // namespace Hotfix::UI
