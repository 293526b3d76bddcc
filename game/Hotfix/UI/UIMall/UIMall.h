#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Item;
class Mall;
}  // namespace cfg::Ferrowick
namespace eng {
class AssetHandle;
}
namespace eng::ui {
class Button;
class Label;
class RectBox;
class ScrollView;
}  // namespace eng::ui
namespace Marrowfen::Quillory::UIEventDefine {
class MallRolePurchasedEvent;
}

namespace Hotfix::UI {

// The shop: the mall table's offers as one horizontal strip, built entry by entry in file order,
// with tabs that jump to the promotions, the first role entry and the first resource entry.
class UIMall : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // Where the tabs put a section's first entry on the strip's local x.
    static constexpr float kTabAnchor = 500.f;

    eng::ui::Button* mBtnReturn = nullptr;
    eng::ui::Button* mBtnPromotion = nullptr;
    eng::ui::Button* mBtnSkin = nullptr;
    eng::ui::Button* mBtnRes = nullptr;
    eng::ui::Label* mTextPromotion = nullptr;
    eng::ui::Label* mTextSkin = nullptr;
    eng::ui::Label* mTextRes = nullptr;
    eng::ui::ScrollView* mScrollMall = nullptr;
    eng::ui::RectBox* mContent = nullptr;

    std::vector<const cfg::Ferrowick::Mall*> mMallCfgList;
    std::vector<const cfg::Ferrowick::Item*> mItemDatas;
    // Anchored x of the first role or promotion entry and of the first exchange or recharge
    // entry; -1 while there is none.
    float mRoleStartX = -1.f;
    float mResourceStartX = -1.f;
    glm::vec2 mContentSizeDelta{0.f};
    // Held while the screen lives: "MallPool", "MallPromotionItem", "MallRoleItem",
    // "MallExchangeItem", "MallRechargeItem".
    std::shared_ptr<eng::AssetHandle> mPoolHandle;
    std::shared_ptr<eng::AssetHandle> mPromotionHandle;
    std::shared_ptr<eng::AssetHandle> mRoleHandle;
    std::shared_ptr<eng::AssetHandle> mExchangeHandle;
    std::shared_ptr<eng::AssetHandle> mRechargeHandle;
    // Set once the strip is built and sized.
    bool mItemListBuilt = false;

    eng::Task<> InitializeItemListAsync();
    eng::Task<> AddItemPoolAsync();
    eng::Task<> AddItemPromotionAsync(const cfg::Ferrowick::Mall& row);
    eng::Task<> AddItemRoleAsync(const cfg::Ferrowick::Mall& row);
    eng::Task<> AddItemExchangeAsync(const cfg::Ferrowick::Mall& row);
    eng::Task<> AddItemRechargeAsync(const cfg::Ferrowick::Mall& row);

    // Owned up to the item's stack limit (false without its item row).
    bool IsRolePurchased(int itemId) const;
    void RecalculateRoleStartX();

    void onBtnReturnClicked();
    void onBtnPromotionClicked();
    void onBtnSkinClicked();
    void onBtnResClicked();

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindButtons(bool bind);
    void OnMallRolePurchased(const Marrowfen::Quillory::UIEventDefine::MallRolePurchasedEvent&);
    eng::Task<> RecalculateRoleStartXNextFrame();
    // Instances the template under the content and sets the entry up; while *startX < 0 it waits
    // a frame and records the entry's anchored x, unless the entry removed itself.
    eng::Task<> AddEntryAsync(eng::AssetHandle* handle, const cfg::Ferrowick::Mall& row,
                              float* startX);
    void MoveContentTo(float x);
};

}  // namespace Hotfix::UI
