// The advert gifts' widget part.
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"

#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"

namespace Hotfix::UI {

// Fills the advert gift screen's pointers; the content box is reached through the scroll view's
// Viewport, the button directly.
void UIMovieGift::BindWidgets() {
    mScrollGift = &BindWidget<eng::ui::ScrollView>("mScrollGift", {"ScrollGift"});
    mContent = &BindWidget<eng::ui::RectBox>("mContent", {"ScrollGift/Viewport/NegoContent"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"BtnReturn"});
}

}  // namespace Hotfix::UI
