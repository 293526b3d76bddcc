// The splash match-making screen's widget bindings.
#include "Hotfix/UI/UIAutoMatch/UIAutoMatch.h"

#include <fmt/format.h>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

// Fills the screen's widget pointers by name. The results are references whose address is taken,
// so nothing here handles a missing widget.
void UIAutoMatch::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Image;
    // Emptied first, so binding again does not append a second set of six.
    mImg.clear();
    for (int i = 1; i <= 6; ++i) {
        // Two digits with a leading zero: i = 1 looks up "Img_01" under the key "mImg_01" and
        // lands at index 0.
        const std::string name = fmt::format("Img_{:02}", i);
        mImg.push_back(&BindWidget<GameObject>("m" + name, {name}));
    }
    mNegoBarCamp01 = &BindWidget<Image>("mNegoBarCamp01", {"NegoBarCamp01"});
    mNegoBarCamp02 = &BindWidget<Image>("mNegoBarCamp02", {"NegoBarCamp02"});
    mImgTop01 = &BindWidget<Image>("mImgTop01", {"ImgTop01"});
    mImgTop02 = &BindWidget<Image>("mImgTop02", {"ImgTop02"});
    mImgBottom01 = &BindWidget<Image>("mImgBottom01", {"ImgBottom01"});
    mImgBottom02 = &BindWidget<Image>("mImgBottom02", {"ImgBottom02"});
    mNegoImaRoot01 = &BindWidget<GameObject>("mNegoImaRoot01", {"NegoImaRoot01"});
    mNegoImaRoot02 = &BindWidget<GameObject>("mNegoImaRoot02", {"NegoImaRoot02"});
}

}  // namespace Hotfix::UI
