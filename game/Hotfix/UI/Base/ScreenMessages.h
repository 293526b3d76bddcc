#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/any_ref.h"

namespace KpTinyGameGUI::Runtime {
class UIScreen;
}

// The screens' short ways of sending the screen and tip messages of UIEventDefine.
namespace Hotfix::UI {

// OpenUI by class name ("UIGain"), with a parameter or none.
void OpenScreen(const std::string& name, eng::AnyRef param = eng::AnyRef::Empty());
// CloseUI of the class registered as "Hotfix.UI.<name>"; nothing when no such class is
// registered.
void CloseScreen(const std::string& name, eng::AnyRef param = eng::AnyRef::Empty());
// CloseUI of the screen's own class.
void CloseSelf(const KpTinyGameGUI::Runtime::UIScreen& screen,
               eng::AnyRef param = eng::AnyRef::Empty());
// A refusal: the language key as a floating tip with the error sound, first tip template.
void ShowRefusal(const std::string& key);

}  // namespace Hotfix::UI
