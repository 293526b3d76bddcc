#pragma once

namespace eng {

class TypeRegistry;

// Particle systems, trails, line renderers, lights, skinned meshes, mesh filters and mesh renderers
// (with their materials), readable from scene and template files. A second call does nothing.
void RegisterFxTypes(TypeRegistry& types);

}  // namespace eng
