#pragma once

#include <memory>

#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng::ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace eng::ui

namespace Hotfix::UI {

// The trial offer of a role the player does not own: a rewarded advert makes it the trial role
// for a while. Its close callback runs once, after the pop-up has closed itself. The widget part
// is UITryUse_Widgets.cpp; the logic is under Logic/UITryUse/.
class UITryUse : public KpTinyGameGUI::Runtime::UIScreen {
public:
    std::shared_ptr<OpenTryUseUIParams> mParams;

    eng::ui::Image* mImgRole = nullptr;
    eng::ui::Label* mTextRoleName = nullptr;
    eng::ui::RawImage* mImgRoleAvatar = nullptr;
    eng::ui::Button* mBtnTryUse = nullptr;
    eng::ui::Label* mTextTryUse = nullptr;
    eng::ui::Button* mBtnClose = nullptr;
    eng::ui::Label* mTextTip1 = nullptr;
    eng::ui::Label* mTextTip2 = nullptr;
    eng::ui::Button* mBtnUnlock = nullptr;
    eng::ui::Label* mTextUnlock = nullptr;

    void onBtnTryUseClicked();
    void OnAdLookOver(bool success);
    void onBtnCloseClicked();
    eng::Task<> ShowRoleAsync(int roleId);

    void CloseUI(eng::AnyRef param) override;

protected:
    void initializeView() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindButtons(bool add);
    // Closes the pop-up, then runs the callback once.
    void CloseAndCallBack();
    bool calledBack_ = false;
};

}  // namespace Hotfix::UI
