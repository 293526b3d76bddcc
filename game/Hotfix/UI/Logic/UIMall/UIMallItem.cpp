/*
 * Shows one mall row as an offer and carries out its purchase. SetData fills the widgets, binds
 * the button once and then checks the stack limit, which may destroy the entry at once. A click
 * compares the player's balance with the price and spends it; a role is granted on the spot, while
 * other offers go to the gain screen, whose callback repeats the stack check. The item rows taken
 * in OnWake must be there before SetData, since that check looks the item up in them.
 */
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"

#include <fmt/format.h>

#include <memory>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// Item 12 gives "Ico_Item12".
std::string ItemSprite(int itemId) {
    return fmt::format("Ico_Item{0}", itemId);
}
}  // namespace

void UIMallItem::OnWake() {
    auto& data = GameDataMgr::Instance();
    if (data.ConfigTables)
        mItemDatas = data.ConfigTables->TbItem().DataList();
    eng::ui::Button* button = nullptr;
    // A child named "BtnItem" wins over a button on the entry itself. With neither, the entry
    // still shows its row but cannot be clicked.
    if (eng::Transform* t = GetObject().GetTransform().Find("BtnItem"))
        button = t->GetObject().GetComponent<eng::ui::Button>();
    if (button == nullptr)
        button = GetObject().GetComponent<eng::ui::Button>();
    mBtnItem = eng::Ref<eng::ui::Button>(button);
}

void UIMallItem::SetData(const F::Mall* row) {
    if (row == nullptr)
        return;
    mMallCfg = row;
    ShowRow(*row);
    // mBound keeps a second SetData from adding the listener again, which would make one click buy
    // twice.
    if (eng::ui::Button* button = mBtnItem.Get(); button != nullptr && !mBound) {
        UIScreenButtonExtension::Add(*button, ENG_METHOD(this, &UIMallItem::BtnIenmClick));
        mBound = true;
    }
    // Comes last because it may destroy the entry; its result is not needed here.
    isStackLimitReached();
}

void UIMallItem::ShowRow(const F::Mall& row) {
    if (eng::ui::Label* num = ItemNum.Get())
        num->SetText("X" + std::to_string(row.ItemNum));
    if (eng::ui::Label* title = ItemTitle.Get())
        title->SetText(GameDataMgr::Instance().GetCurLanguageText(row.Name));
    if (eng::ui::Label* cost = CostValue.Get())
        cost->SetText(Utils::FormatNumber(row.CostItemNum));
    if (eng::ui::Image* icon = CostIcon.Get())
        Utils::LoadSpriteAsync(icon, ItemSprite(row.CostItemId), true).Forget();
    // A row's own icon name takes precedence; an empty one falls back to the sprite derived from
    // the item id.
    if (eng::ui::Image* icon = ItemIcon.Get())
        Utils::LoadSpriteAsync(
            icon, row.MallItemIcon.empty() ? ItemSprite(row.ItemId) : row.MallItemIcon, true)
            .Forget();
}

const F::Item* UIMallItem::ItemRowOf(int itemId) const {
    for (const F::Item* item : mItemDatas)
        if (item->Id == itemId)
            return item;
    return nullptr;
}

// With a StackNum of 1, owning 0 returns false and owning 1 retires the entry. An entry already
// marked for destruction also returns false, so repeated calls do not retire it twice. An item
// without a row has no limit to reach.
bool UIMallItem::isStackLimitReached() {
    if (mMallCfg == nullptr || GetObject().IsPendingDestroy())
        return false;
    const F::Item* item = ItemRowOf(mMallCfg->ItemId);
    if (item == nullptr || GameDataMgr::Instance().GetItemNum(mMallCfg->ItemId) < item->StackNum)
        return false;
    // The object remains for a while after Destroy marks it, so the button is switched off to stop
    // another purchase in that time.
    if (eng::ui::Button* button = mBtnItem.Get())
        button->SetInteractable(false);
    if (eng::ui::Label* cost = CostValue.Get())
        cost->SetText(GameDataMgr::Instance().GetCurLanguageText("已经拥有"));
    eng::Destroy(GetObject());
    return true;
}

eng::ui::Button* UIMallItem::BtnItem() const {
    return mBtnItem.Get();
}

int UIMallItem::GetItemId() const {
    // Zero stands for an entry that has no row yet or has been destroyed.
    return mMallCfg != nullptr ? mMallCfg->ItemId : 0;
}

// A refused purchase returns before anything is spent. The row belongs to the tables, so the
// reference stays usable even after the entry has marked itself for destruction.
void UIMallItem::BtnIenmClick() {
    if (mMallCfg == nullptr)
        return;
    const F::Mall& row = *mMallCfg;
    auto& data = GameDataMgr::Instance();
    if (data.GetItemNum(row.CostItemId) < row.CostItemNum) {
        if (row.CostItemId == 2) {
            ShowRefusal("钻石不足");
            return;
        }
        if (row.CostItemId == 4) {
            ShowRefusal("点券不足");
            return;
        }
        if (row.CostItemId != 0) {
            eng::LogWarning(fmt::format("未知id{0}数量不足或错误", row.CostItemId));
            return;
        }
        // Cost item 0: a free offer, granted through the gain screen without spending.
    } else {
        data.CostItem(row.CostItemId, row.CostItemNum);
        if (row.Type == F::MallType::Role) {
            // The grant precedes the stack check, which reads the new count. The event goes out
            // before the entry is retired, so its listener has to wait a frame to see the entry
            // gone.
            data.AddItem(row.ItemId, row.ItemNum);
            Ev::MallRolePurchasedEvent::SendEventMessage(row.ItemId);
            isStackLimitReached();
            return;
        }
    }
    // For these offers nothing is added to the inventory here; item id and count travel to the
    // gain screen in this shared object.
    auto gain = std::make_shared<UIGainData>();
    gain->MItemId = row.ItemId;
    gain->MItemNum = row.ItemNum;
    // The gain screen may close after the shop (and this entry) are gone.
    eng::Ref<UIMallItem> self(this);
    gain->Callback = [self] {
        if (UIMallItem* live = self.Get())
            live->isStackLimitReached();
    };
    OpenScreen("UIGain", eng::AnyRef::Share(gain));
}

void UIMallItem::OnDestroyed() {
    // Removes only what SetData added. Clearing the row afterwards turns a late click or stack
    // check into a no-op.
    if (eng::ui::Button* button = mBtnItem.Get(); button != nullptr && mBound)
        UIScreenButtonExtension::Remove(*button, ENG_METHOD(this, &UIMallItem::BtnIenmClick));
    mBound = false;
    mBtnItem = {};
    mMallCfg = nullptr;
}

void UIMallItemExchange::SetData(const F::Mall* row) {
    UIMallItem::SetData(row);
}

}  // namespace Hotfix::UI
