#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class Trophy;
}

namespace eng {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class UITrophy;

// One tier of the trophy road: its reward, its threshold and its state (0 below the threshold,
// 1 claimable, 2 claimed), claimed by its button.
class TrophySegItem : public eng::Component {
public:
    int TrophyId() const { return mTrophyId; }

    int mTrophyId = 0;
    int mFromValue = 0;
    int mEndValue = 0;
    int mRewardBoxId = 0;
    eng::Ref<UITrophy> mParentUI;
    std::function<void()> mAction;

    // Widgets, set on the template.
    eng::Ref<eng::GameObject> BarGO;
    eng::Ref<eng::GameObject> ItemGO;
    eng::Ref<eng::ui::Image> ImgIcon;
    eng::Ref<eng::ui::Label> TextItemContent;
    eng::Ref<eng::ui::Label> TextItemNum;
    eng::Ref<eng::ui::Label> TextSegValue;
    eng::Ref<eng::ui::Button> ClickBtn;
    eng::Ref<eng::Animator> StateCtrlAnimator;

    // Fills the segment from its tier (null leaves it empty) and the owned trophies.
    void SetData(UITrophy* parent, const cfg::Ferrowick::Trophy* row,
                 const cfg::Ferrowick::Trophy* next, int owned, std::function<void()> action);
    void SetState(int state);
    // Puts the current-trophy marker on this segment's item part.
    void SetFlagEnd(eng::GameObject& marker);
    void OnBtnClicked();
    void OnRewardCollectionFetched();
    void SetIsFetched();

    // The state last written (0 before SetData).
    int State() const { return state_; }

    void OnDestroyed() override;

private:
    int state_ = 0;
    bool bound_ = false;
};

}  // namespace Hotfix::UI
