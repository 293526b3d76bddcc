#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The grenade's trap, the poison circle and its capture component, for scene and template files.
void RegisterTrapAndCircleTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
