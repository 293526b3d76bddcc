#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng {
class AssetHandle;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class RewardCollectionParams;

// The pop-up through which a reward box is opened: its items as cells, a scratch card first
// when asked, then the gain screen, which credits them.
class UIMainCityRewardCollection : public KpTinyGameGUI::Runtime::UIScreen {
public:
    using RewardList = std::vector<std::pair<int, int>>;

    // The open parameter when it is a RewardCollectionParams.
    RewardCollectionParams* mParams = nullptr;
    std::vector<eng::GameObject*> mRewardItemList;

    eng::ui::Label* mTextTip = nullptr;
    eng::GameObject* mNegoCollection = nullptr;
    eng::ui::RawImage* mImgLotArea = nullptr;
    eng::ui::Image* mNegoLotArea = nullptr;  // not driven
    eng::ui::Image* mNegoLot = nullptr;      // not driven
    eng::GameObject* mNegoLot_01 = nullptr;  // not driven
    eng::ui::Button* mBtnResult = nullptr;

    // (item id, count) pairs in first-drawn order: the box's sub-boxes summed per item, else
    // the box's own draw, else the already drawn item.
    static RewardList ParseRewards(const RewardCollectionParams& params);

    void onBtnResultClicked();

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    eng::Task<> BuildRewardList(RewardList list);
    void SetupScratchCard(const RewardList& list);
    void DirectClaimRewards(const RewardList& list);
    void GrantRewards(const RewardList& list);

    eng::AnyRef mParamRef;  // keeps the shared record alive
    std::shared_ptr<eng::AssetHandle> cellTemplate_;
};

}  // namespace Hotfix::UI
