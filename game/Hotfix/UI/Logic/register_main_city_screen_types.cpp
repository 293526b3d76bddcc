#include "Hotfix/UI/Logic/register_main_city_screen_types.h"

#include "Hotfix/UI/UIADS/UIADS.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "engine/core/type_registry.h"

namespace Hotfix::UI {

void RegisterMainCityScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMainCityMain>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<UIMainCityMain>("Hotfix.UI.UIMainCityMain")
        .Field("StartSize", &UIMainCityMain::StartSize, K::Vec2)
        .Field("EndSize", &UIMainCityMain::EndSize, K::Vec2);
    types.Register<UIADS>("Hotfix.UI.UIADS");
}

}  // namespace Hotfix::UI
