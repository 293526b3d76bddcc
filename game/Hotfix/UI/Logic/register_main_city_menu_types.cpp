#include "Hotfix/UI/Logic/register_main_city_menu_types.h"

#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"
#include "Hotfix/UI/Logic/UISign/UISignItem.h"
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"
#include "Hotfix/UI/UISign/UISign.h"
#include "engine/anim/animator.h"
#include "engine/anim/register_anim_types.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

void RegisterMainCityMenuTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMoneyBar>() != nullptr)
        return;
    types.Register<UIMoneyBar>("Hotfix.UI.UIMoneyBar");
    types.Register<UIMainCitySettings>("Hotfix.UI.UIMainCitySettings");
    types.Register<UIMovieGift>("Hotfix.UI.UIMovieGift");
    using K = eng::FieldKind;
    types.Register<UIMovieGiftItem>("Hotfix.UI.UIMovieGiftItem")
        .Field("ImgItemIcon", &UIMovieGiftItem::ImgItemIcon, K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("TextTip", &UIMovieGiftItem::TextTip, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("ImgLocked", &UIMovieGiftItem::ImgLocked, K::ObjectRef);
    types.Register<UISign>("Hotfix.UI.UISign");
    eng::RegisterAnimTypes(types);  // the cells' optional animator
    types.Register<UISignItem>("Hotfix.UI.UISignItem")
        .Field("ImgIcon", &UISignItem::ImgIcon, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("TextNum", &UISignItem::TextNum, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("TextTip", &UISignItem::TextTip, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("LookAd", &UISignItem::LookAd, K::ObjectRef)
        .Field("AnimRoot", &UISignItem::AnimRoot, K::ObjectRef)
        .Field("AllOk", &UISignItem::AllOk, K::ObjectRef)
        .Field("Anim", &UISignItem::Anim, K::ComponentRef, types.Of<eng::Animator>());
}

}  // namespace Hotfix::UI
