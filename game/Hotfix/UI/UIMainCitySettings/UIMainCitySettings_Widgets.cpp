// The settings screen's widget part.
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Ties the settings screen's fields to the nodes of its template: direct children for the main
// page, and longer paths for the gift code and tester panels. The pointers are null before this
// call, so handlers can be attached to the widgets only after it.
void UIMainCitySettings::BindWidgets() {
    mImgRoleIcon = &BindWidget<eng::ui::Image>("mImgRoleIcon", {"ImgRoleIcon"});
    mSldMainAudio = &BindWidget<eng::ui::Slider>("mSldMainAudio", {"SldMainAudio"});
    mSldBGMAudio = &BindWidget<eng::ui::Slider>("mSldBGMAudio", {"SldBGMAudio"});
    mSldSFXAudio = &BindWidget<eng::ui::Slider>("mSldSFXAudio", {"SldSFXAudio"});
    mInputName = &BindWidget<eng::ui::InputField>("mInputName", {"InputName"});
    mTogShowFps = &BindWidget<eng::ui::Toggle>("mTogShowFps", {"TogShowFps"});
    mBtnPolicy = &BindWidget<eng::ui::Button>("mBtnPolicy", {"BtnPolicy"});
    mNegoCDKEY = &BindWidget<eng::GameObject>("mNegoCDKEY", {"NegoCDKEY"});
    mTextCDKEY = &BindWidget<eng::ui::Label>("mTextCDKEY", {"NegoCDKEY/TextCDKEY"});
    mInputCDKEY = &BindWidget<eng::ui::InputField>("mInputCDKEY", {"NegoCDKEY/InputCDKEY"});
    // Sits beside NegoCDKEY, not inside it, so hiding the panel leaves this button in place; the
    // confirm and close buttons go with the panel.
    mBtnCDKEY = &BindWidget<eng::ui::Button>("mBtnCDKEY", {"BtnCDKEY"});
    mBtnConfirm = &BindWidget<eng::ui::Button>("mBtnConfirm", {"NegoCDKEY/BtnConfirm"});
    mBtnCloseCDKEY = &BindWidget<eng::ui::Button>("mBtnCloseCDKEY", {"NegoCDKEY/BtnCloseCDKEY"});
    mBtnBackDoor = &BindWidget<eng::ui::Button>("mBtnBackDoor", {"BtnBackDoor"});
    // The panel's node ends in BD while the input and two of its buttons end in DB; the paths have
    // to keep both spellings.
    mNegoBD = &BindWidget<eng::GameObject>("mNegoBD", {"NegoBD"});
    mInputDB = &BindWidget<eng::ui::InputField>("mInputDB", {"NegoBD/InputDB"});
    mBtnExeDB = &BindWidget<eng::ui::Button>("mBtnExeDB", {"NegoBD/BtnExeDB"});
    mBtnTestCrash = &BindWidget<eng::ui::Button>("mBtnTestCrash", {"NegoBD/BtnTestCrash"});
    mBtnCloseDB = &BindWidget<eng::ui::Button>("mBtnCloseDB", {"NegoBD/BtnCloseDB"});
    mBtnClose = &BindWidget<eng::ui::Button>("mBtnClose", {"BtnClose"});
}

}  // namespace Hotfix::UI
