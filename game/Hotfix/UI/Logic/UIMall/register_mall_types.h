#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// The shop, its entries, pool card and preview cycle under "Hotfix.UI.<name>", with the fields
// their templates set.
void RegisterMallTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
