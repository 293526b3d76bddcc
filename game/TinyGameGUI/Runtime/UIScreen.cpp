/*
 * Runs a screen's open and close sequence around hooks that derived screens override. OpenUI
 * builds the view once, then registers events, activates the object, calls onOpen, announces the
 * screen and registers its guide step. CloseUI removes the events before it deactivates the object
 * and calls onClose.
 */
#include "TinyGameGUI/Runtime/UIScreen.h"

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/engine.h"

namespace KpTinyGameGUI::Runtime {

bool UIScreen::Exists() const {
    eng::Ref<eng::GameObject> me(&GetObject());
    return me && !GetObject().IsPendingDestroy();
}

bool UIScreen::Visible() const {
    return Exists() && GetObject().ActiveSelf();
}

void UIScreen::SetVisible(bool visible) {
    if (!Exists() || GetObject().ActiveSelf() == visible)
        return;
    GetObject().SetActive(visible);
}

void UIScreen::internalSetVisible(bool visible) {
    GetObject().SetActive(visible);
}

void UIScreen::onOpen(eng::AnyRef) {
    SetVisible(true);
}
void UIScreen::onClose(bool, eng::AnyRef) {
    SetVisible(false);
}

void UIScreen::OpenUI(eng::AnyRef param) {
    // An empty self_ marks the first opening, so initializeView runs once even if OpenUI is called
    // again.
    if (!self_) {
        self_ = eng::Ref<eng::GameObject>(&GetObject());
        initializeView();
    }
    registerEvents();
    GetObject().SetActive(true);
    onOpen(param);
    const eng::TypeInfo* type = nullptr;
    if (eng::Engine* e = eng::Engine::Current())
        type = e->Types().ByType(typeid(*this));
    Marrowfen::Quillory::UIEventDefine::OnUIOpend::SendEventMessage(type);
    registerGuideStep();
}

void UIScreen::CloseUI(eng::AnyRef param) {
    removeEvents();
    GetObject().SetActive(false);
    onClose(false, param);
}

void UIScreen::OnDestroyed() {
    onUIDestroy();
    // Runs after the hook, so listeners a derived screen left behind are still dropped.
    listeners_.RemoveAllListener();
}

}  // namespace KpTinyGameGUI::Runtime
