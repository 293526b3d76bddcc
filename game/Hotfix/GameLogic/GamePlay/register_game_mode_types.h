#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The game-mode singleton, the combat stand-ins that scenes and templates carry, and the
// placeholder first screens. A second call does nothing.
void RegisterGameModeTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
