// The beginner screen's widget part.
#include <string>

#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

// Fills the screen's widget pointers by looking each one up under a path in its template. The
// shared controls and the frame find their own widgets through one lookup function, and the
// control pointers the screen exposes are copied from there. The six guide images are looked up
// directly under NegoCombat.
void UICombatGuide::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Image;
    const WidgetFinder find = [this](std::string_view field, std::string path) -> GameObject& {
        return BindWidget<GameObject>(field, {std::move(path)});
    };
    mNegoCombat = &BindWidget<GameObject>("mNegoCombat", {"NegoCombat"});
    mControls.Bind(find, "NegoCombat/");
    // These are copies of pointers mControls has just filled, so they must follow its Bind; taken
    // earlier, they would miss this binding's widgets.
    mNegoMoveJoyRoot = mControls.NegoMoveJoyRoot;
    mNegoPCMove = mControls.NegoPCMove;
    mNegoShotJoyRoot = mControls.NegoShotJoyRoot;
    mNegoPCShot = mControls.NegoPCShot;
    mBtnDive = mControls.BtnDive;
    mBtnSkill = mControls.BtnSkill;
    mImgMoveGuide = &BindWidget<Image>("mImgMoveGuide", {"NegoCombat/ImgMoveGuide"});
    mImgMoveGuide2 = &BindWidget<Image>("mImgMoveGuide2", {"NegoCombat/ImgMoveGuide2"});
    mImgShotGuide = &BindWidget<Image>("mImgShotGuide", {"NegoCombat/ImgShotGuide"});
    mImgShotGuide2 = &BindWidget<Image>("mImgShotGuide2", {"NegoCombat/ImgShotGuide2"});
    mImgDiveGuide = &BindWidget<Image>("mImgDiveGuide", {"NegoCombat/ImgDiveGuide"});
    mImgSkillGuide = &BindWidget<Image>("mImgSkillGuide", {"NegoCombat/ImgSkillGuide"});
    mFrame.Bind(find);
}

}  // namespace Hotfix::UI
