#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// Mode selection, the two match-making screens with their seat widgets, and the settlement,
// under "Hotfix.UI.<name>". Registers once.
void RegisterMatchScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
