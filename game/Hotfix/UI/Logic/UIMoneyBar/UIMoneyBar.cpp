/*
 * Shows three item balances and keeps them current. Opening reads the counts directly, and later
 * changes arrive through the ItemNumChanged event. The parameter given on open and close tells
 * whether the shop is the caller; if so, the bar moves by kShopShift on open and back on close, so
 * both calls must carry the same value.
 */
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/delegate.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// Only a boolean true selects the shop's variant.
bool IsShop(const eng::AnyRef& param) {
    const bool* flag = param.As<bool>();
    return flag != nullptr && *flag;
}
}  // namespace

void UIMoneyBar::initializeView() {
    BindWidgets();
}

void UIMoneyBar::registerEvents() {
    Listeners().Add<Ev::ItemNumChanged>(eng::Delegate<void(const Ev::ItemNumChanged&)>(
        this, "OnItemNumChanged", [this](const Ev::ItemNumChanged& m) { OnItemNumChanged(m); }));
}

void UIMoneyBar::removeEvents() {
    Listeners().RemoveAllListener();
}

void UIMoneyBar::onUIDestroy() {
    Listeners().RemoveAllListener();
}

void UIMoneyBar::onOpen(eng::AnyRef userData) {
    auto& data = GameDataMgr::Instance();
    // Item ids 1, 2 and 4 feed money, diamonds and tickets; OnItemNumChanged must use the same
    // mapping.
    mTextMoney->SetText(Utils::FormatNumber(data.GetItemNum(1)));
    mTextDiamond->SetText(Utils::FormatNumber(data.GetItemNum(2)));
    mTextTickets->SetText(Utils::FormatNumber(data.GetItemNum(4)));
    const bool shop = IsShop(userData);
    // The shift is relative to the current position, so each one needs its counterpart in onClose
    // or the bar would drift.
    if (shop)
        Shift(kShopShift);
    const eng::Color color = shop ? kShopColor : kDefaultColor;
    // Set for both variants, so an ordinary open also clears the shop colour left from before.
    for (eng::ui::Image* image : {mImgMoney, mImgDiamond, mImgTickets})
        image->SetColor(color);
}

void UIMoneyBar::onClose(bool /*isShutdown*/, eng::AnyRef userData) {
    if (IsShop(userData))
        Shift(-kShopShift);
}

void UIMoneyBar::OnItemNumChanged(const Ev::ItemNumChanged& message) {
    eng::ui::Label* text = message.MItemId == 1   ? mTextMoney
                           : message.MItemId == 2 ? mTextDiamond
                           : message.MItemId == 4 ? mTextTickets
                                                  : nullptr;
    // Changes to other items select no label and are ignored.
    if (text != nullptr)
        text->SetText(Utils::FormatNumber(message.MCurNum));
}

// Along the bar's own local x; the rectangle's anchored position carries it, so the next layout
// pass keeps it.
void UIMoneyBar::Shift(float dx) {
    // A bar without a rectangle is moved through its transform instead.
    if (auto* box = GetObject().GetComponent<eng::ui::RectBox>()) {
        box->SetAnchoredPosition(box->AnchoredPosition() + glm::vec2(dx, 0.f));
        return;
    }
    eng::Transform& t = GetObject().GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(dx, 0.f, 0.f));
}

}  // namespace Hotfix::UI
