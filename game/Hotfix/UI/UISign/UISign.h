#pragma once

#include <array>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

class UISignItem;

// The seven-day sign-in: six item days in cells and day 3, a role, on its own panel.
class UISign : public KpTinyGameGUI::Runtime::UIScreen {
public:
    static constexpr int ROLE_INDEX = 2;

    std::array<eng::ui::Button*, 7> mNego{};  // mNego01 .. mNego07; day k is entry k - 1
    eng::ui::Image* mImgRoleIcon = nullptr;
    eng::ui::Image* mImgRoleShadow = nullptr;
    eng::ui::Image* mImgeRoleShow = nullptr;
    eng::ui::Label* mTextRoleName = nullptr;
    eng::GameObject* mNego07AllOk_2 = nullptr;
    eng::GameObject* mImgCurDay = nullptr;
    eng::ui::Label* mTextDailyTip = nullptr;
    eng::ui::Label* mTextUpdateTip = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    std::vector<UISignItem*> mSignItemList;

    void updateSignReward();
    void onSignClicked(int index);
    void onBtn07Clicked();
    void onBtnReturnClicked();

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindDays(bool add);
    void MoveMarkerTo(const eng::ui::Button* button);
};

}  // namespace Hotfix::UI
