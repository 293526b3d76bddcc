#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// The screens the hub's menu opens (currency bar, shop, advert gifts, sign-in, calendar,
// settings), their entry widgets and the small decorative widgets, under "Hotfix.UI.<name>";
// nothing when they are registered already.
void RegisterMainCityMenuTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
