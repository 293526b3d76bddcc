#pragma once

namespace eng {
class TypeRegistry;
}

namespace Blotmere {

// The splat prototype's scene components. A second call does nothing.
void RegisterSplatTypes(eng::TypeRegistry& types);

}  // namespace Blotmere
