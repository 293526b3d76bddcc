// The seven-day sign-in's widget part.
#include <fmt/format.h>

#include "Hotfix/UI/UISign/UISign.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the widget pointers, which are null before this runs.
void UISign::BindWidgets() {
    // Node names are padded to two digits: k = 0 binds "Nego01" as "mNego01", k = 6 binds
    // "Nego07".
    for (int k = 0; k < 7; ++k) {
        const std::string name = fmt::format("Nego{:02}", k + 1);
        mNego[k] = &BindWidget<eng::ui::Button>("m" + name, {name});
    }
    // The role's widgets hang under day 3's button, which is mNego[2], the entry ROLE_INDEX names.
    mImgRoleIcon = &BindWidget<eng::ui::Image>("mImgRoleIcon", {"Nego03/ImgRoleIcon"});
    mImgRoleShadow = &BindWidget<eng::ui::Image>("mImgRoleShadow", {"Nego03/ImgRoleShadow"});
    mImgeRoleShow = &BindWidget<eng::ui::Image>("mImgeRoleShow", {"Nego03/ImgeRoleShow"});
    mTextRoleName = &BindWidget<eng::ui::Label>("mTextRoleName", {"Nego03/TextRoleName"});
    // Lies under Nego03 too, although its name carries 07.
    mNego07AllOk_2 = &BindWidget<eng::GameObject>("mNego07AllOk_2", {"Nego03/Nego07AllOk_2"});
    mImgCurDay = &BindWidget<eng::GameObject>("mImgCurDay", {"ImgCurDay"});
    mTextDailyTip = &BindWidget<eng::ui::Label>("mTextDailyTip", {"TextDailyTip"});
    mTextUpdateTip = &BindWidget<eng::ui::Label>("mTextUpdateTip", {"TextUpdateTip"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"BtnReturn"});
}

}  // namespace Hotfix::UI
