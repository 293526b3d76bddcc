/*
 * Turns short calls into UIEventDefine messages: opening passes the bare name straight on, while
 * closing first needs a type registered with the engine.
 */
#include "Hotfix/UI/Base/ScreenMessages.h"

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/engine.h"

namespace Hotfix::UI {

namespace Ev = Marrowfen::Quillory::UIEventDefine;

void OpenScreen(const std::string& name, eng::AnyRef param) {
    Ev::OpenUI::SendEventMessage(name, std::move(param));
}

void CloseScreen(const std::string& name, eng::AnyRef param) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    if (const eng::TypeInfo* type = engine->Types().ByFullName("Hotfix.UI." + name))
        Ev::CloseUI::SendEventMessage(type, std::move(param));
}

void CloseSelf(const KpTinyGameGUI::Runtime::UIScreen& screen, eng::AnyRef param) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    // Looks the type up from the object itself, so a screen needs no name of its own to close; an
    // unregistered class sends nothing.
    if (const eng::TypeInfo* type = engine->Types().ByType(typeid(screen)))
        Ev::CloseUI::SendEventMessage(type, std::move(param));
}

void ShowRefusal(const std::string& key) {
    Ev::ShowTipMsg::SendEventMessage(key, true, false);
}

}  // namespace Hotfix::UI
