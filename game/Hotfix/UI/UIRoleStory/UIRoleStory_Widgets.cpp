// The role story's widget part.
#include "Hotfix/UI/UIRoleStory/UIRoleStory.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the four widget pointers by path, all directly under NegoPanel. They stay null until this
// has run, so the name, text and bust can be set only afterwards.
void UIRoleStory::BindWidgets() {
    mBtnClose = &BindWidget<eng::ui::Button>("mBtnClose", {"NegoPanel/BtnClose"});
    mImgBust = &BindWidget<eng::ui::Image>("mImgBust", {"NegoPanel/ImgBust"});
    mTextRoleName = &BindWidget<eng::ui::Label>("mTextRoleName", {"NegoPanel/TextRoleName"});
    mTextRoleDesc = &BindWidget<eng::ui::Label>("mTextRoleDesc", {"NegoPanel/TextRoleDesc"});
}

}  // namespace Hotfix::UI
