#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class Item;
class Mall;
}  // namespace cfg::Ferrowick
namespace eng::ui {
class Button;
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// One offer of the shop's strip: its icons, title, count and price, and its own button. An offer
// whose item the player owns up to its stack limit removes itself.
class UIMallItem : public eng::Component {
public:
    // Each optional: an absent widget is skipped.
    eng::Ref<eng::ui::Image> ItemIcon;
    eng::Ref<eng::ui::Image> CostIcon;
    eng::Ref<eng::ui::Label> ItemTitle;
    eng::Ref<eng::ui::Label> ItemNum;
    eng::Ref<eng::ui::Label> CostValue;

    const cfg::Ferrowick::Mall* mMallCfg = nullptr;
    std::vector<const cfg::Ferrowick::Item*> mItemDatas;

    virtual void SetData(const cfg::Ferrowick::Mall* row);
    virtual void BtnIenmClick();
    // At the limit: the button off, "已经拥有" and the entry destroyed. True when it was reached.
    bool isStackLimitReached();
    int GetItemId() const;
    eng::ui::Button* BtnItem() const;

    // The item rows are taken and the entry's button found when the entry is created.
    void OnWake() override;
    void OnDestroyed() override;

protected:
    void ShowRow(const cfg::Ferrowick::Mall& row);

private:
    const cfg::Ferrowick::Item* ItemRowOf(int itemId) const;
    eng::Ref<eng::ui::Button> mBtnItem;
    bool mBound = false;
};

// Shows exactly what the base shows.
class UIMallItemExchange : public UIMallItem {
public:
    void SetData(const cfg::Ferrowick::Mall* row) override;
};
class UIMallItemRecharge : public UIMallItem {};
// Its presence marks a role entry for the role tab.
class UIMallItemRole : public UIMallItem {};
class UIMallItemPromotion : public UIMallItem {};

}  // namespace Hotfix::UI
