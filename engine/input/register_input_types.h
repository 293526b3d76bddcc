#pragma once

namespace eng {
class TypeRegistry;
}

namespace eng::input {

// Registers the on-screen controls (and the UI types they sit on) with their saved fields, so
// templates can name them. A second call changes nothing.
void RegisterInputTypes(TypeRegistry& types);

}  // namespace eng::input
