#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class Slider;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// The in-match pause screen: opening it pauses the match and closing it, whichever way,
// resumes it. It shows the player's role and the three volumes; resume shows the mode's
// in-match screen again, leave goes to the main city after an interstitial advert when one is
// due. Widgets are bound in UICombatSettings_Widgets.cpp; the logic is under
// Logic/UICombatSettings/.
class UICombatSettings : public KpTinyGameGUI::Runtime::UIScreen {
public:
    void onBtnCloseClicked();
    void onBtnExitClicked();
    void SetMainAudioVolume(float value);
    void SetBGMAudioVolume(float value);
    void SetSFXAudioVolume(float value);

    eng::ui::Button* mBtnClose = nullptr;
    eng::ui::Button* mBtnExit = nullptr;
    eng::ui::Slider* mSldMainAudio = nullptr;
    eng::ui::Slider* mSldBGMAudio = nullptr;
    eng::ui::Slider* mSldSFXAudio = nullptr;
    eng::ui::Image* mImgRoleIcon = nullptr;
    eng::GameObject* mImg01 = nullptr;
    eng::GameObject* mNegoBG = nullptr;
    eng::ui::Label* mTextSettings = nullptr;
    eng::GameObject* mNegoFunctions = nullptr;
    eng::GameObject* mNego_AdBanner = nullptr;

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindHandlers(bool add);
};

}  // namespace Hotfix::UI
