// The brawl match-making screen's widget bindings.
#include "Hotfix/UI/UIBrawlMatch/UIBrawlMatch.h"

#include <fmt/format.h>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

// Fills the screen's widget pointers from template objects looked up by path, so they stay null,
// and the seat list empty, until it runs.
void UIBrawlMatch::BindWidgets() {
    // Emptied first so that a repeated bind still leaves eight entries.
    mNegoSeatPos.clear();
    for (int i = 1; i <= 8; ++i) {
        // Padded to two digits: i = 1 gives path NegoSeatPos01, field mNegoSeatPos01, index 0.
        const std::string name = fmt::format("NegoSeatPos{:02}", i);
        mNegoSeatPos.push_back(&BindWidget<eng::GameObject>("m" + name, {name}));
    }
    mImgLightColor = &BindWidget<eng::ui::Image>("mImgLightColor", {"ImgLightColor"});
    mImgDarkColor = &BindWidget<eng::ui::Image>("mImgDarkColor", {"ImgDarkColor"});
    mNegoSeatPoss = &BindWidget<eng::GameObject>("mNegoSeatPoss", {"NegoSeatPoss"});
}

}  // namespace Hotfix::UI
