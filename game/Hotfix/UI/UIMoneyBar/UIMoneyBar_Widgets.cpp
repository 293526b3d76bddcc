// The currency bar's widget part.
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the currency bar's pointers, a label and an image for each of money, diamonds and tickets.
// All six are direct paths and stay null until this has run.
void UIMoneyBar::BindWidgets() {
    mTextMoney = &BindWidget<eng::ui::Label>("mTextMoney", {"TextMoney"});
    mTextDiamond = &BindWidget<eng::ui::Label>("mTextDiamond", {"TextDiamond"});
    mTextTickets = &BindWidget<eng::ui::Label>("mTextTickets", {"TextTickets"});
    mImgMoney = &BindWidget<eng::ui::Image>("mImgMoney", {"ImgMoney"});
    mImgDiamond = &BindWidget<eng::ui::Image>("mImgDiamond", {"ImgDiamond"});
    mImgTickets = &BindWidget<eng::ui::Image>("mImgTickets", {"ImgTickets"});
}

}  // namespace Hotfix::UI
