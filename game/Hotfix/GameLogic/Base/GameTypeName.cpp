/*
 * Resolves a type's name in two steps: the current engine's type registry is asked first, and the
 * demangled C++ name is the fallback. Without an engine, or for an unregistered type, Registered
 * gives null and DottedCppName builds the text instead.
 */
#include "Hotfix/GameLogic/Base/GameTypeName.h"

#include <string>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

namespace {

const eng::TypeInfo* Registered(const std::type_info& type) {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? engine->Types().ByType(type) : nullptr;
}

std::string DottedCppName(const std::type_info& type) {
    std::string name = eng::DemangledName(type);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Both colons are consumed for one dot, while a single colon is copied unchanged.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace

std::string FullTypeName(const std::type_info& type) {
    if (const eng::TypeInfo* info = Registered(type))
        return info->fullName;
    return DottedCppName(type);
}

std::string ShortTypeName(const std::type_info& type) {
    if (const eng::TypeInfo* info = Registered(type))
        return info->shortName;
    std::string dotted = DottedCppName(type);
    // Template arguments may hold dots of their own; the short name ends before them.
    std::size_t end = dotted.find('<');
    // The backward search starts at '<', so in "A.B<C.D>" it finds the dot at index 1, not the one
    // at 5.
    std::size_t dot = dotted.rfind('.', end == std::string::npos ? std::string::npos : end);
    return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

}  // namespace Marrowfen::Quillory
