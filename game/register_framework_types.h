#pragma once

namespace eng {
class TypeRegistry;
}

// Registers the framework's game types: the sides and guide enumerations, the skin parts, the
// download widget holder and every user-interface message. Called once per engine at start-up.
void RegisterGameFrameworkTypes(eng::TypeRegistry& types);
