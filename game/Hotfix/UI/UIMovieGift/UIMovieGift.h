#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Shop;
}
namespace eng::ui {
class Button;
class RectBox;
class ScrollView;
}  // namespace eng::ui

namespace Hotfix::UI {

// The advert gifts over the hub: one gift widget per advert row of the shop table.
class UIMovieGift : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::ScrollView* mScrollGift = nullptr;
    eng::ui::RectBox* mContent = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;

    // Builds the widgets, each template loaded and instanced before the next row.
    eng::Task<> updateGiftAsync();
    // The row decides what the reward collection gets; the passed item is not used.
    static void onBtnGiftItemClicked(int itemId, int itemNum, const cfg::Ferrowick::Shop& row);
    void onBtnReturnClicked();

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
};

}  // namespace Hotfix::UI
