/*
 * Enters the two combat screen classes in the type registry under their full names.
 */
#include "Hotfix/UI/Logic/Placeholders/PlaceholderScreens.h"

#include "engine/core/type_registry.h"

namespace Hotfix::UI {

namespace {

template <typename T>
void RegisterOnce(eng::TypeRegistry& types, const char* fullName) {
    // Both type and name must be free, so repeated calls register nothing new.
    if (types.Of<T>() == nullptr && types.ByFullName(fullName) == nullptr)
        types.Register<T>(fullName);
}

}  // namespace

void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types) {
    RegisterOnce<UICombatGuide>(types, "Hotfix.UI.UICombatGuide");
    RegisterOnce<UICombatArena>(types, "Hotfix.UI.UICombatArena");
}

}  // namespace Hotfix::UI
