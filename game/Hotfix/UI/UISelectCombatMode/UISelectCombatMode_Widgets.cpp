// The mode selection screen's widget bindings.
#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Binds the two widget groups of the screen, storing the address of each reference BindWidget
// returns. The mode list sits at the top level of the tree, while everything for the help panel
// has a path starting with NegoModeDesc.
void UISelectCombatMode::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Button;
    using eng::ui::Image;
    using eng::ui::Label;
    mBtnMode01 = &BindWidget<Button>("mBtnMode01", {"BtnMode01"});
    mTextMode01 = &BindWidget<Label>("mTextMode01", {"BtnMode01/TextMode01"});
    // The help button is a sibling of the mode button, not its child, so its path has no BtnMode01
    // in front.
    mBtnMode01Help = &BindWidget<Button>("mBtnMode01Help", {"BtnMode01Help"});
    // This button is the parent of the second mode's label, locked and unlock objects and two
    // images, so renaming its node affects all the paths that start with it.
    mBtnMode02Anim = &BindWidget<Button>("mBtnMode02Anim", {"BtnMode02Anim"});
    mTextMode02 = &BindWidget<Label>("mTextMode02", {"BtnMode02Anim/TextMode02"});
    mNegoMode2Locked =
        &BindWidget<GameObject>("mNegoMode2Locked", {"BtnMode02Anim/NegoMode2Locked"});
    mTextLocked = &BindWidget<Label>("mTextLocked", {"BtnMode02Anim/NegoMode2Locked/TextLocked"});
    mImgMode02RotBg = &BindWidget<Image>("mImgMode02RotBg", {"BtnMode02Anim/ImgMode02RotBg"});
    mImgMode02Selected =
        &BindWidget<Image>("mImgMode02Selected", {"BtnMode02Anim/ImgMode02Selected"});
    mNegoUnlock02 = &BindWidget<GameObject>("mNegoUnlock02", {"BtnMode02Anim/NegoUnlock02"});
    mBtnMode02Help = &BindWidget<Button>("mBtnMode02Help", {"BtnMode02Help"});
    mBtnMode03 = &BindWidget<Button>("mBtnMode03", {"BtnMode03"});
    mTextMode03 = &BindWidget<Label>("mTextMode03", {"BtnMode03/TextMode03"});
    mTextMode03Locked = &BindWidget<Label>("mTextMode03Locked", {"BtnMode03/TextMode03Locked"});
    // From here to the unlock tip the paths lie inside the help panel. The Tip widgets are
    // separate objects from their list counterparts, so a text or locked state set on one does not
    // reach the other.
    mNegoModeDesc = &BindWidget<GameObject>("mNegoModeDesc", {"NegoModeDesc"});
    mTextModeDesc = &BindWidget<Label>("mTextModeDesc", {"NegoModeDesc/TextModeDesc"});
    mBtnMode01Tip = &BindWidget<Button>("mBtnMode01Tip", {"NegoModeDesc/BtnMode01Tip"});
    mTextMode01Tip =
        &BindWidget<Label>("mTextMode01Tip", {"NegoModeDesc/BtnMode01Tip/TextMode01Tip"});
    mBtnMode02Tip = &BindWidget<Button>("mBtnMode02Tip", {"NegoModeDesc/BtnMode02Tip"});
    mTextMode02Tip =
        &BindWidget<Label>("mTextMode02Tip", {"NegoModeDesc/BtnMode02Tip/TextMode02Tip"});
    mNegoMode2LockedTip =
        &BindWidget<GameObject>("mNegoMode2LockedTip", {"NegoModeDesc/NegoMode2LockedTip"});
    // Three levels deep: the panel, its locked object, then the label.
    mTextLockedTip =
        &BindWidget<Label>("mTextLockedTip", {"NegoModeDesc/NegoMode2LockedTip/TextLockedTip"});
    mNegoUnlock02Tip =
        &BindWidget<GameObject>("mNegoUnlock02Tip", {"NegoModeDesc/NegoUnlock02Tip"});
    // Bound at the top level, outside the help panel.
    mBtnReturn = &BindWidget<Button>("mBtnReturn", {"BtnReturn"});
}

}  // namespace Hotfix::UI
