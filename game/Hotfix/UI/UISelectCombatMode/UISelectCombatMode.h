/*
 * Holds the mode selection screen's state, click handlers and widget pointers. The first two modes
 * split a click into a handler and an argument-free Impl step, and OfferTrialRole takes such a
 * step as a member pointer, so the offer can come between the two. BindWidgets fills the private
 * pointers, and the public getters hand some of them out without giving a way to replace them. The
 * widgets form two groups, the mode list and the help panel, the latter with its own copies of
 * several buttons and labels.
 */
#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng {
// Forward declarations are enough because the class only stores and returns pointers. Code that
// calls into a widget includes the control headers itself, as the widgets file does.
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class OpenSelectCombatModeParams;

// Mode selection between the hub and a match: the splash match, the brawl (locked until the
// brawl key is owned) and a mode that is not open yet, with a help panel for the first two and
// a trial-role offer before match-making. Its widgets are bound in UISelectCombatMode_Widgets.cpp;
// the logic is under Logic/UISelectCombatMode/.
class UISelectCombatMode : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // Null until set, and of a type only declared here, so code that reads its fields needs the
    // full definition.
    OpenSelectCombatModeParams* mOpenParam = nullptr;
    // This is the animator, not the button: the button of the similar name is reached through
    // BtnMode02Anim().
    eng::Animator* BtnMode02Animator = nullptr;
    bool isModeSelected = false;

    void UpdateText();
    void ShowMode01UnlockAnim();

    void onBtnMode01Clicked();
    // Has the shape OfferTrialRole expects: a member returning void with no arguments. Changing
    // the signature of either Impl breaks that call.
    void onBtnMode01ClickedImpl();
    void onBtnMode02Clicked();
    void onBtnMode02ClickedImpl();
    void onBtnMode03Clicked();
    void onBtnMode01HelpClicked();
    void onBtnMode02HelpClicked();
    void onBtnReturnClicked();

    // The getters return null before BindWidgets has run. Widgets without a getter, such as
    // mTextLocked and mNegoUnlock02, are reachable only inside the class.
    eng::ui::Button* BtnMode01() const { return mBtnMode01; }
    eng::ui::Button* BtnMode02Anim() const { return mBtnMode02Anim; }
    eng::ui::Button* BtnMode03() const { return mBtnMode03; }
    eng::ui::Button* BtnMode01Help() const { return mBtnMode01Help; }
    eng::ui::Button* BtnMode02Help() const { return mBtnMode02Help; }
    eng::ui::Button* BtnMode01Tip() const { return mBtnMode01Tip; }
    eng::ui::Button* BtnMode02Tip() const { return mBtnMode02Tip; }
    eng::ui::Button* BtnReturn() const { return mBtnReturn; }
    eng::ui::Label* TextModeDesc() const { return mTextModeDesc; }
    eng::ui::Label* TextMode02() const { return mTextMode02; }
    eng::ui::Label* TextMode02Tip() const { return mTextMode02Tip; }
    eng::GameObject* NegoModeDesc() const { return mNegoModeDesc; }
    eng::GameObject* NegoMode2Locked() const { return mNegoMode2Locked; }
    eng::GameObject* NegoMode2LockedTip() const { return mNegoMode2LockedTip; }
    eng::ui::Image* ImgMode02RotBg() const { return mImgMode02RotBg; }
    eng::ui::Image* ImgMode02Selected() const { return mImgMode02Selected; }

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void ShowModeList(bool show);
    bool BrawlLocked() const;
    // The step is passed as a pointer to member, for example
    // &UISelectCombatMode::onBtnMode01ClickedImpl, and has to be called on an instance.
    void OfferTrialRole(bool offer, void (UISelectCombatMode::*impl)());
    // Being a task, it can go on after the call that started it has returned.
    eng::Task<> ShowUnlockLater();

    eng::ui::Button* mBtnMode01 = nullptr;
    eng::ui::Label* mTextMode01 = nullptr;
    eng::ui::Button* mBtnMode01Help = nullptr;
    eng::ui::Button* mBtnMode02Anim = nullptr;
    eng::ui::Label* mTextMode02 = nullptr;
    eng::GameObject* mNegoMode2Locked = nullptr;
    eng::ui::Label* mTextLocked = nullptr;
    eng::ui::Image* mImgMode02RotBg = nullptr;
    eng::ui::Image* mImgMode02Selected = nullptr;
    eng::GameObject* mNegoUnlock02 = nullptr;
    eng::ui::Button* mBtnMode02Help = nullptr;
    eng::ui::Button* mBtnMode03 = nullptr;
    eng::ui::Label* mTextMode03 = nullptr;
    eng::ui::Label* mTextMode03Locked = nullptr;
    // Root of the help panel; the members from here to mNegoUnlock02Tip are bound beneath it.
    eng::GameObject* mNegoModeDesc = nullptr;
    eng::ui::Label* mTextModeDesc = nullptr;
    eng::ui::Button* mBtnMode01Tip = nullptr;
    eng::ui::Label* mTextMode01Tip = nullptr;
    eng::ui::Button* mBtnMode02Tip = nullptr;
    eng::ui::Label* mTextMode02Tip = nullptr;
    eng::GameObject* mNegoMode2LockedTip = nullptr;
    eng::ui::Label* mTextLockedTip = nullptr;
    eng::GameObject* mNegoUnlock02Tip = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
};

}  // namespace Hotfix::UI
