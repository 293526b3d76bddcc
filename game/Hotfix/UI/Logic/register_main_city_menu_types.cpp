#include "Hotfix/UI/Logic/register_main_city_menu_types.h"

#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"
#include "engine/core/type_registry.h"

namespace Hotfix::UI {

void RegisterMainCityMenuTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMoneyBar>() != nullptr)
        return;
    types.Register<UIMoneyBar>("Hotfix.UI.UIMoneyBar");
    types.Register<UIMainCitySettings>("Hotfix.UI.UIMainCitySettings");
}

}  // namespace Hotfix::UI
