#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// Registers the hub, the reward screens and the components their templates carry, each under
// its full name with the fields templates set; a second call does nothing.
void RegisterMainCityScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
