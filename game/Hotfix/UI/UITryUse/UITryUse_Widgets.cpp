// The trial-role pop-up's widget part.
#include "Hotfix/UI/UITryUse/UITryUse.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Every path starts at NegoPanel, so renaming that one node breaks all ten bindings. The pointers
// are null until this has run.
void UITryUse::BindWidgets() {
    mImgRole = &BindWidget<eng::ui::Image>("mImgRole", {"NegoPanel/ImgRole"});
    mTextRoleName = &BindWidget<eng::ui::Label>("mTextRoleName", {"NegoPanel/TextRoleName"});
    mImgRoleAvatar = &BindWidget<eng::ui::RawImage>("mImgRoleAvatar", {"NegoPanel/ImgRoleAvatar"});
    mBtnTryUse = &BindWidget<eng::ui::Button>("mBtnTryUse", {"NegoPanel/BtnTryUse"});
    // A child of its button, as TextUnlock is below: deactivating the button's object takes the
    // text with it, whereas the two tips are separate nodes beside the buttons.
    mTextTryUse = &BindWidget<eng::ui::Label>("mTextTryUse", {"NegoPanel/BtnTryUse/TextTryUse"});
    mBtnClose = &BindWidget<eng::ui::Button>("mBtnClose", {"NegoPanel/BtnClose"});
    mTextTip1 = &BindWidget<eng::ui::Label>("mTextTip1", {"NegoPanel/TextTip1"});
    mTextTip2 = &BindWidget<eng::ui::Label>("mTextTip2", {"NegoPanel/TextTip2"});
    mBtnUnlock = &BindWidget<eng::ui::Button>("mBtnUnlock", {"NegoPanel/BtnUnlock"});
    mTextUnlock = &BindWidget<eng::ui::Label>("mTextUnlock", {"NegoPanel/BtnUnlock/TextUnlock"});
}

}  // namespace Hotfix::UI
