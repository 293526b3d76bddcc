#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The baked scene shadow profile (a data asset) and its scene components. A second call does
// nothing.
void RegisterShadowTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
