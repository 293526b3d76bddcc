/*
 * Registers the guide and arena combat screens by name, without fields; finding UICombatGuide
 * already present makes a repeated call return before either is entered again.
 */
#include "Hotfix/UI/Logic/register_guide_arena_screen_types.h"

#include "Hotfix/UI/UICombatArena/UICombatArena.h"
#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"
#include "engine/core/type_registry.h"

namespace Hotfix::UI {

void RegisterGuideArenaScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UICombatGuide>() != nullptr)
        return;
    types.Register<UICombatGuide>("Hotfix.UI.UICombatGuide");
    types.Register<UICombatArena>("Hotfix.UI.UICombatArena");
}

}  // namespace Hotfix::UI
