// The arena in-match screen's widget bindings.
#include <string>

#include "Hotfix/UI/UICombatArena/UICombatArena.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

// Connects the arena screen's members to its template objects, passing the shared controls and
// frame a lookup that goes through this screen's own BindWidget.
void UICombatArena::BindWidgets() {
    using eng::GameObject;
    const WidgetFinder find = [this](std::string_view field, std::string path) -> GameObject& {
        return BindWidget<GameObject>(field, {std::move(path)});
    };
    mNegoCombat = &BindWidget<GameObject>("mNegoCombat", {"NegoCombat"});
    mControls.Bind(find, "NegoCombat/");
    // Must follow mControls.Bind, since it dereferences the mask bound there; the result stays
    // null when the mask has no button.
    mImgSkillCdMaskButton = mControls.ImgSkillCdMask->GetObject().GetComponent<eng::ui::Button>();
    mBtnPause = &BindWidget<eng::ui::Button>("mBtnPause", {"NegoCombat/BtnPause"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"NegoCombat/BtnReturn"});
    mFrame.Bind(find);
}

}  // namespace Hotfix::UI
