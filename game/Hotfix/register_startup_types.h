#pragma once

namespace eng {
class TypeRegistry;
}

// The start-up component, the start page and the platform services of the boot scene.
void RegisterStartupTypes(eng::TypeRegistry& types);
