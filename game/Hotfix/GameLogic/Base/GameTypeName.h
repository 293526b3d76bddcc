#pragma once

#include <string>
#include <typeinfo>

namespace Marrowfen::Quillory {

// Names of a game class as the texts and scene objects want them: the type registry's names when
// the class is registered with the current engine, else derived from the C++ name
// ("A::B::C" → "A.B.C" and "C"), which matches for every class whose namespaces follow the game's.
std::string FullTypeName(const std::type_info& type);
std::string ShortTypeName(const std::type_info& type);

template <typename T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}

template <typename T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace Marrowfen::Quillory
