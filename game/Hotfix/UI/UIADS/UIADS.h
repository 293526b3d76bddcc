#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// The no-adverts notice over the hub: its exit closes it, its buy button is not open yet. No
// parameter, no listener, no data.
class UIADS : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::Label* mTextADS = nullptr;  // not driven
    eng::ui::Button* mBtnExit = nullptr;
    eng::ui::Button* mNegoBuyADS = nullptr;

    void onBtnExitClicked();
    void onNegoBuyADSClicked();

protected:
    void initializeView() override;
    void onUIDestroy() override;
};

}  // namespace Hotfix::UI
