#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class TypeRegistry;
}

// The first screen of each scene row, until the real screen replaces it: each is a plain screen
// whose template shows its name.
namespace Hotfix::UI {

class UIMainCityMain : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatMain : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatGuide : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatArena : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatBrawl : public KpTinyGameGUI::Runtime::UIScreen {};

// Registers the five under "Hotfix.UI.<name>", so screen managers open them by name; classes
// already registered are left as they are.
void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
