#pragma once

namespace eng {
class TypeRegistry;
}

// The overlay's and the tips' components with their fields, for templates and cloning. Call after
// the UI toolkit's types are registered.
void RegisterUICommonTypes(eng::TypeRegistry& types);
