#pragma once

#include <optional>
#include <string>
#include <utility>

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
class Image;
class InputField;
class Label;
class Slider;
class Toggle;
}  // namespace eng::ui

namespace Hotfix::UI {

// The main city's settings: role icon, three volumes, the player's name (cleaned by the name
// filter), the frame-counter flag, the privacy link, gift codes and a hidden tester panel.
class UIMainCitySettings : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::Image* mImgRoleIcon = nullptr;
    eng::ui::Slider* mSldMainAudio = nullptr;
    eng::ui::Slider* mSldBGMAudio = nullptr;
    eng::ui::Slider* mSldSFXAudio = nullptr;
    eng::ui::InputField* mInputName = nullptr;
    eng::ui::Toggle* mTogShowFps = nullptr;
    eng::ui::Button* mBtnPolicy = nullptr;
    eng::GameObject* mNegoCDKEY = nullptr;
    eng::ui::Label* mTextCDKEY = nullptr;
    eng::ui::InputField* mInputCDKEY = nullptr;
    eng::ui::Button* mBtnCDKEY = nullptr;
    eng::ui::Button* mBtnConfirm = nullptr;
    eng::ui::Button* mBtnCloseCDKEY = nullptr;
    eng::ui::Button* mBtnBackDoor = nullptr;
    eng::GameObject* mNegoBD = nullptr;
    eng::ui::InputField* mInputDB = nullptr;
    eng::ui::Button* mBtnExeDB = nullptr;
    eng::ui::Button* mBtnTestCrash = nullptr;
    eng::ui::Button* mBtnCloseDB = nullptr;
    eng::ui::Button* mBtnClose = nullptr;

    // Taps on the hidden opener since this screen object was made.
    int clickCount = 0;

    void onBtnCloseClicked();
    void SetMainAudioVolume(float value);
    void SetBGMAudioVolume(float value);
    void SetSFXAudioVolume(float value);
    void OnInputNameValueChanged(const std::string& text);
    void OnShowFps(bool on);
    void OnBtnPolicyClicked();
    void onBtnOpenCDKEY();
    void onBtnCloseCDKEY();
    void onBtnCDKEYConfirm();
    // The store's answer to a code; needs no screen, so an answer after the screen closed still
    // grants what the store consumed.
    static void OnGiftActive(int code, const std::string& message, const std::string& giftName);
    void OnBtnBackDoorClicked();
    void OnBtnCloseDBClicked();
    void OnBtnExeDB();
    void OnBtnTestCrashClicked();

    // "id,count" (or "id，count"): two whole numbers, each trimmed, an optional sign and ASCII
    // digits within 32 bits; none for anything else.
    static std::optional<std::pair<int, int>> ParseDebugEntry(const std::string& text);

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindHandlers(bool add);
};

}  // namespace Hotfix::UI
