/*
 * Runs a small screen with a label, an exit button that closes it and a purchase button that only
 * shows a refusal message. The click handlers are added when the view is initialised and removed
 * when the screen is destroyed.
 */
#include "Hotfix/UI/UIADS/UIADS.h"

#include "Hotfix/UI/Base/ScreenMessages.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

void UIADS::initializeView() {
    mTextADS = &BindWidget<eng::ui::Label>("mTextADS", {"TextADS"});
    mBtnExit = &BindWidget<eng::ui::Button>("mBtnExit", {"BtnExit"});
    mNegoBuyADS = &BindWidget<eng::ui::Button>("mNegoBuyADS", {"NegoBuyADS"});
    UIScreenButtonExtension::Add(*mBtnExit, ENG_METHOD(this, &UIADS::onBtnExitClicked));
    UIScreenButtonExtension::Add(*mNegoBuyADS, ENG_METHOD(this, &UIADS::onNegoBuyADSClicked));
}

void UIADS::onUIDestroy() {
    // A null pointer means the button was never bound, so there is no handler to take off.
    if (mBtnExit != nullptr)
        UIScreenButtonExtension::Remove(*mBtnExit, ENG_METHOD(this, &UIADS::onBtnExitClicked));
    if (mNegoBuyADS != nullptr)
        UIScreenButtonExtension::Remove(*mNegoBuyADS,
                                        ENG_METHOD(this, &UIADS::onNegoBuyADSClicked));
    Listeners().RemoveAllListener();
}

void UIADS::onBtnExitClicked() {
    CloseSelf(*this);
}

void UIADS::onNegoBuyADSClicked() {
    ShowRefusal("敬请期待");
}

}  // namespace Hotfix::UI
