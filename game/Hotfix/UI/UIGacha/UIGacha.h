#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class GameObject;
}

namespace eng::ui {
class Image;
}

namespace Hotfix::UI {

// The gacha screen: its reel (InfiniteListToTarget) does the work; the screen itself drives
// nothing.
class UIGacha : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::Image* mImgPointer = nullptr;
    eng::GameObject* mNegoPointerRoot = nullptr;
    eng::GameObject* mNegoGacha = nullptr;

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef) override {}
    void onClose(bool, eng::AnyRef) override {}
    void onUIDestroy() override;

private:
    void BindWidgets();
};

}  // namespace Hotfix::UI
