#pragma once

namespace eng {

class TypeRegistry;

// "eng.NavSurface" and "eng.NavAgent" with their saved fields. A second call does nothing.
void RegisterNavTypes(TypeRegistry& types);

}  // namespace eng
