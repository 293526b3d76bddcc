#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/UI/Logic/UITrophy/UIGuideState.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng {
class AssetHandle;
class GameObject;
namespace ui {
class Button;
class Label;
class RectBox;
class ScrollView;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class OpenTrophyParams;
class SkinTipLinkParams;
class TrophySegItem;

// The trophy road: the tiers of the trophy table as a horizontal strip of segments, a marker
// where the owned trophies stand, and each tier's reward claimed once. The widget part is
// UITrophy_Widgets.cpp; the logic is under Logic/UITrophy/.
class UITrophy : public KpTinyGameGUI::Runtime::UIScreen {
public:
    std::shared_ptr<OpenTrophyParams> mOpenTrophyParams;
    std::shared_ptr<SkinTipLinkParams> mLinkParams;
    std::vector<TrophySegItem*> _trophyItems;
    bool backMainCity = true;  // never read: closing opens the hub unless a link says otherwise
    bool mNeedGuide = false;
    UIGuideState mGuideState = UIGuideState::None;
    eng::ui::RectBox* mContentRT = nullptr;
    float mValueX = 0.f;
    bool mIsAutoScroll = false;

    // Widgets, bound by path in initializeView.
    eng::ui::RectBox* NegoContent() const { return mNegoContent; }
    eng::ui::RectBox* NegoViewport() const { return mNegoViewport; }
    eng::ui::ScrollView* NegoScrollView() const { return mNegoScrollView; }
    eng::ui::Button* BtnScrollLeft() const { return mBtnScrollLeft; }
    eng::ui::Button* BtnScrollRight() const { return mBtnScrollRight; }
    eng::ui::Label* TextCurTrophyNum() const { return mTextCurTrophyNum; }
    eng::GameObject* NegoCurTrophyNum() const { return mNegoCurTrophyNum; }
    eng::GameObject* NegoList() const { return mNegoList; }
    eng::ui::Button* BtnReturn() const { return mBtnReturn; }

    void onBtnReturnClicked();
    void onBtnScrollClicked();
    void OnScrollValueChanged(glm::vec2 value);
    // Every segment's claim-start action: positions the strip again.
    void UpdataIdxTransform();

    eng::Task<> HandlePositioning();
    eng::Task<> updateTorphySegList();
    eng::Task<> CheckGuideAsync();
    bool ScrollToTrophyItem(int position, bool centerInViewport);
    float ClampContentAnchorX(float anchorX) const;
    int FindFirstUnclaimedTrophyIndex() const;

    // The segment template's load while the screen holds it (tests read its share).
    const std::shared_ptr<eng::AssetHandle>& SegTemplate() const { return segTemplate_; }

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    // The viewport's width (the scroll view's own when that is not positive), and the content's.
    float ViewportWidth() const;
    float ContentWidth() const;

    eng::ui::RectBox* mNegoContent = nullptr;
    eng::ui::RectBox* mNegoViewport = nullptr;
    eng::ui::ScrollView* mNegoScrollView = nullptr;
    eng::ui::Button* mBtnScrollLeft = nullptr;
    eng::ui::Button* mBtnScrollRight = nullptr;
    eng::ui::Label* mTextCurTrophyNum = nullptr;
    eng::GameObject* mNegoCurTrophyNum = nullptr;
    eng::GameObject* mNegoList = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;

    std::shared_ptr<eng::AssetHandle> segTemplate_;
};

}  // namespace Hotfix::UI
