#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The small effect components that templates, fighters and combat screens carry, and the
// screen effects. A second call does nothing.
void RegisterEffectComponentTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
