#include "Hotfix/UI/Logic/Placeholders/PlaceholderScreens.h"

#include <string>

#include "Hotfix/UI/Base/ScreenMessages.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/type_registry.h"

namespace Hotfix::UI {

namespace {

template <typename T>
void RegisterOnce(eng::TypeRegistry& types, const char* fullName) {
    if (types.Of<T>() == nullptr && types.ByFullName(fullName) == nullptr)
        types.Register<T>(fullName);
}

}  // namespace

void ReturnPlaceholder::initializeView() {
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"BtnReturn"});
    UIScreenButtonExtension::Add(*mBtnReturn,
                                 ENG_METHOD(this, &ReturnPlaceholder::onBtnReturnClicked));
}

void ReturnPlaceholder::onUIDestroy() {
    if (mBtnReturn != nullptr)
        UIScreenButtonExtension::Remove(*mBtnReturn,
                                        ENG_METHOD(this, &ReturnPlaceholder::onBtnReturnClicked));
    mBtnReturn = nullptr;
}

void ReturnPlaceholder::onBtnReturnClicked() {
    const bool reopen = ReopensHub();
    CloseSelf(*this);
    if (reopen)
        OpenScreen("UIMainCityMain");
}

void UISettlement::onOpen(eng::AnyRef userData) {
    openParam_ = userData;
    UIScreen::onOpen(std::move(userData));
}

void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types) {
    RegisterOnce<UICombatMain>(types, "Hotfix.UI.UICombatMain");
    RegisterOnce<UICombatGuide>(types, "Hotfix.UI.UICombatGuide");
    RegisterOnce<UICombatArena>(types, "Hotfix.UI.UICombatArena");
    RegisterOnce<UICombatBrawl>(types, "Hotfix.UI.UICombatBrawl");
    RegisterOnce<UIMall>(types, "Hotfix.UI.UIMall");
    RegisterOnce<UISelectCombatMode>(types, "Hotfix.UI.UISelectCombatMode");
    RegisterOnce<UISettlement>(types, "Hotfix.UI.UISettlement");
}

}  // namespace Hotfix::UI
