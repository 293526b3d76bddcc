#include "Hotfix/UI/Logic/register_match_screen_types.h"

#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"
#include "Hotfix/UI/UISettlement/UISettlement.h"
#include "engine/core/type_registry.h"

namespace Hotfix::UI {

void RegisterMatchScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UISelectCombatMode>() != nullptr)
        return;
    types.Register<UISelectCombatMode>("Hotfix.UI.UISelectCombatMode");
    types.Register<UISettlement>("Hotfix.UI.UISettlement");
}

}  // namespace Hotfix::UI
