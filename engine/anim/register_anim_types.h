#pragma once

namespace eng {

class TypeRegistry;

// Registers what scene and template files may name of the animation module: the animator
// ("eng.Animator": "graph", an animator-graph asset, and "speed") and the base of state
// behaviours. A second call does nothing.
void RegisterAnimTypes(TypeRegistry& types);

}  // namespace eng
