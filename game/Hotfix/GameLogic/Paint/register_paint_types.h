#pragma once

#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

// The paint components and their saved fields, the physics colliders, and the mesh and
// texture asset loaders the paint rig needs.
void RegisterPaintTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
