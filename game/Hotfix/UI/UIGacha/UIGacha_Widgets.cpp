// The gacha screen's widget part.
#include "Hotfix/UI/UIGacha/UIGacha.h"

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

// Looks up the gacha group, the pointer's root and the pointer image by template path, the image
// being a child of that root.
void UIGacha::BindWidgets() {
    mNegoGacha = &BindWidget<eng::GameObject>("mNegoGacha", {"NegoGacha"});
    mNegoPointerRoot = &BindWidget<eng::GameObject>("mNegoPointerRoot", {"NegoPointerRoot"});
    mImgPointer = &BindWidget<eng::ui::Image>("mImgPointer", {"NegoPointerRoot/ImgPointer"});
}

}  // namespace Hotfix::UI
