#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// A role's story: its name, description and bust, opened with the role's table row. The widget
// part is UIRoleStory_Widgets.cpp; the logic is under Logic/UIRoleStory/.
class UIRoleStory : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::Button* mBtnClose = nullptr;
    eng::ui::Image* mImgBust = nullptr;
    eng::ui::Label* mTextRoleName = nullptr;
    eng::ui::Label* mTextRoleDesc = nullptr;

    void onBtnCloseStoryClicked();

protected:
    void initializeView() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
};

}  // namespace Hotfix::UI
