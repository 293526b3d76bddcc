#pragma once

#include <memory>

#include "Hotfix/UI/Logic/UIObtainRole/OpenObtainRoleParams.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng::ui {
class Button;
class Canvas;
class Image;
class Label;
class RawImage;
}  // namespace eng::ui

namespace Hotfix::UI {

// The pop-up for a newly gained role: its picture, name and avatar, and a debut that deploys it
// at once. The widget part is UIObtainRole_Widgets.cpp; the logic is under Logic/UIObtainRole/.
class UIObtainRole : public KpTinyGameGUI::Runtime::UIScreen {
public:
    std::shared_ptr<OpenObtainRoleParams> mOpenParams;
    int mRoleLevelId = 0;
    int mRoleLevelId0 = 0;
    eng::Ref<eng::ui::Canvas> mParentCanvas;
    float lastPlaneDistance = 0.f;

    eng::ui::Image* mImgRole = nullptr;
    eng::ui::Label* mTextRoleName = nullptr;
    eng::ui::RawImage* mImgRoleAvatar = nullptr;
    eng::ui::Button* mBtnDebut = nullptr;
    eng::ui::Label* mTextDebut = nullptr;
    eng::ui::Label* mTextTitle = nullptr;
    eng::ui::Button* mBtnClose = nullptr;

    void onBtnDebutClicked();
    void onBtnCloseClicked();
    // The end of a hide animation, reached as a named message.
    void OnHideAnimOver();
    eng::Task<> ShowRoleAsync(int roleId);

protected:
    void initializeView() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindButtons(bool add);
    eng::Task<> CloseLaterAsync(double seconds);
    bool closing_ = false;
};

}  // namespace Hotfix::UI
