// The beginner screen's widget part.
#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"

#include "engine/ui/controls.h"

namespace Hotfix::UI {

void UICombatGuide::BindWidgets() {
    mBtnDive = &BindWidget<eng::ui::Button>("mBtnDive", {"CombatControls/BtnDive"});
    mBtnSkill = &BindWidget<eng::ui::Button>("mBtnSkill", {"CombatControls/BtnSkill"});
}

}  // namespace Hotfix::UI
