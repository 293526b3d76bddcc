#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// The in-match screens, the pause screen and the components of their templates (kill-feed row,
// side-coloured controls, pre-battle sounds), under "Hotfix.UI.<name>". Registers once.
void RegisterCombatScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
