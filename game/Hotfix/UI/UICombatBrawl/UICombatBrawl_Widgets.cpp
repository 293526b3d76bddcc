// The brawl in-match screen's widget bindings.
#include <string>

#include "Hotfix/UI/UICombatBrawl/UICombatBrawl.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Connects the brawl screen's members to its template objects: the prepare panel first, then the
// combat panel and the frame. The shared controls and frame do their own binding through a lookup
// that calls this screen's BindWidget.
void UICombatBrawl::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Image;
    // Captures this, so it is valid only while the screen exists.
    const WidgetFinder find = [this](std::string_view field, std::string path) -> GameObject& {
        return BindWidget<GameObject>(field, {std::move(path)});
    };
    mNegoPrepare = &BindWidget<GameObject>("mNegoPrepare", {"NegoPrepare"});
    // Without this, a second bind would append four more images.
    mImgBG.clear();
    for (int i = 1; i <= 4; ++i) {
        // No zero padding here: i = 1 gives NegoPrepare/ImgBG_1, stored at index 0.
        const std::string name = "ImgBG_" + std::to_string(i);
        mImgBG.push_back(&BindWidget<Image>("m" + name, {"NegoPrepare/" + name}));
    }
    mImgRoleIcon_1 = &BindWidget<Image>("mImgRoleIcon_1", {"NegoPrepare/ImgRoleIcon_1"});
    mNegoCombat = &BindWidget<GameObject>("mNegoCombat", {"NegoCombat"});
    mControls.Bind(find, "NegoCombat/");
    mBtnPause = &BindWidget<eng::ui::Button>("mBtnPause", {"NegoCombat/BtnPause"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"NegoCombat/BtnReturn"});
    mTextPlayersLeftNum =
        &BindWidget<eng::ui::Label>("mTextPlayersLeftNum", {"NegoCombat/TextPlayersLeftNum"});
    mFrame.Bind(find);
}

}  // namespace Hotfix::UI
