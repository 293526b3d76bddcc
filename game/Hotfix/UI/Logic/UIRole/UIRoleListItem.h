#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// One row of the roles list: the role's icon, name, pieces held against the next level's need
// and its marks. Its widgets are set on the row template.
class UIRoleListItem : public eng::Component {
public:
    using ClickCallback = std::function<void(int index, int roleLevelId)>;

    eng::Ref<eng::ui::Button> MBtnMe;
    eng::Ref<eng::ui::Label> MRoleName;
    eng::Ref<eng::ui::Image> MIcon;
    eng::Ref<eng::ui::Image> MImgFill;
    eng::Ref<eng::ui::Label> MTextPieceNum;
    eng::Ref<eng::GameObject> MLocked;
    eng::Ref<eng::GameObject> MLocked_1;
    eng::Ref<eng::GameObject> MSelected;
    eng::Ref<eng::GameObject> NegoLevelupTip;
    eng::Ref<eng::GameObject> NegoCanUnlockTip;

    int MRoleLevelId = 0;
    int _mRoleId = 0;
    int _mRoleLevel = 0;
    bool _mComingSoon = false;
    int _mPieceItemId = 0;
    bool MIsSelected = false;
    bool _clickTip = false;
    int _mIndex = 0;
    ClickCallback _mClickCallback;

    void SetData(int index, int roleLevelId, ClickCallback callback);
    void SetSelected(bool selected);
    void _onBtnMeClicked();

    void OnDestroyed() override;
};

}  // namespace Hotfix::UI
