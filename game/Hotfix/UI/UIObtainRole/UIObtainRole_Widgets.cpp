// The role-obtained pop-up's widget part.
#include "Hotfix/UI/UIObtainRole/UIObtainRole.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the seven widget pointers, each taken as the address of the reference that BindWidget
// returns. The slash-separated paths follow the widget tree, so moving or renaming a node means
// changing its path here: TextDebut is reached through NegoPanel and then BtnDebut.
void UIObtainRole::BindWidgets() {
    mImgRole = &BindWidget<eng::ui::Image>("mImgRole", {"NegoPanel/ImgRole"});
    mTextRoleName = &BindWidget<eng::ui::Label>("mTextRoleName", {"NegoPanel/TextRoleName"});
    mImgRoleAvatar = &BindWidget<eng::ui::RawImage>("mImgRoleAvatar", {"NegoPanel/ImgRoleAvatar"});
    mBtnDebut = &BindWidget<eng::ui::Button>("mBtnDebut", {"NegoPanel/BtnDebut"});
    mTextDebut = &BindWidget<eng::ui::Label>("mTextDebut", {"NegoPanel/BtnDebut/TextDebut"});
    mTextTitle = &BindWidget<eng::ui::Label>("mTextTitle", {"NegoPanel/TextTitle"});
    mBtnClose = &BindWidget<eng::ui::Button>("mBtnClose", {"NegoPanel/BtnClose"});
}

}  // namespace Hotfix::UI
