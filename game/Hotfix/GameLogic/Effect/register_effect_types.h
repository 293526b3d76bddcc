#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The engine's presentation components and the effect components that templates carry. A
// second call does nothing.
void RegisterEffectTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
