#pragma once

namespace eng {

class TypeRegistry;

// Particle systems, trails, lights and skinned meshes, readable from scene and template files.
// A second call does nothing.
void RegisterFxTypes(TypeRegistry& types);

}  // namespace eng
