#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// The roles, skins, role story, role-obtained and trial-role screens and their item widgets.
void RegisterRoleScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
