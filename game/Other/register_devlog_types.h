#pragma once

namespace eng {
class TypeRegistry;
}

// The development log components, so scene files can carry them (the boot scene carries
// LogManager and RuntimeLog).
void RegisterDevelopmentLogTypes(eng::TypeRegistry& types);
