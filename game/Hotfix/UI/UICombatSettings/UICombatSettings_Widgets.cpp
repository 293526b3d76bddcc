// The pause screen's widget bindings.
#include "Hotfix/UI/UICombatSettings/UICombatSettings.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Looks up the pause screen's widgets by template path. The role icon, title and three volume
// sliders sit in the background group, and the close and exit buttons in the functions group
// beside it. Each path is written out in full, so no lookup depends on an earlier one.
void UICombatSettings::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Button;
    using eng::ui::Slider;
    mImg01 = &BindWidget<GameObject>("mImg01", {"Img01"});
    mNegoBG = &BindWidget<GameObject>("mNegoBG", {"Img01/NegoBG"});
    mTextSettings = &BindWidget<eng::ui::Label>("mTextSettings", {"Img01/NegoBG/TextSettings"});
    mImgRoleIcon = &BindWidget<eng::ui::Image>("mImgRoleIcon", {"Img01/NegoBG/ImgRoleIcon"});
    mSldMainAudio = &BindWidget<Slider>("mSldMainAudio", {"Img01/NegoBG/SldMainAudio"});
    mSldBGMAudio = &BindWidget<Slider>("mSldBGMAudio", {"Img01/NegoBG/SldBGMAudio"});
    mSldSFXAudio = &BindWidget<Slider>("mSldSFXAudio", {"Img01/NegoBG/SldSFXAudio"});
    mNegoFunctions = &BindWidget<GameObject>("mNegoFunctions", {"Img01/NegoFunctions"});
    mBtnClose = &BindWidget<Button>("mBtnClose", {"Img01/NegoFunctions/BtnClose"});
    mBtnExit = &BindWidget<Button>("mBtnExit", {"Img01/NegoFunctions/BtnExit"});
    // The banner is at the top level, outside Img01, so hiding Img01 does not hide it.
    mNego_AdBanner = &BindWidget<GameObject>("mNego_AdBanner", {"Nego_AdBanner"});
}

}  // namespace Hotfix::UI
