#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The combat components that role, skin and match-scene files name: the fighter's view and its
// parts, the head bar and its icons, the skin body, the spawn points and their markers.
void RegisterCombatTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
