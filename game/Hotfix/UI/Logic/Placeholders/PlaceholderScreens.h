#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class TypeRegistry;
}

// Stand-ins for screens whose real classes land later: each is a plain screen whose template
// shows its name. Each real screen replaces its placeholder, class and template, in place.
namespace Hotfix::UI {

// The first screen of each match scene row.
class UICombatGuide : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatArena : public KpTinyGameGUI::Runtime::UIScreen {};

// Registers them under "Hotfix.UI.<name>", so screen managers open them by name; classes
// already registered are left as they are.
void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
