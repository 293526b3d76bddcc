/*
 * Registers the mode selection, the two matching screens, their seat widgets and the settlement
 * screen. The screens are entered by name alone and the seats with the references their templates
 * fill in. Image, RawImage and Label are only looked up here, so they must already be in the
 * registry.
 */
#include "Hotfix/UI/Logic/register_match_screen_types.h"

#include "Hotfix/UI/Logic/UIAutoMatch/UISeatItem.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/UIBrawSeatItem.h"
#include "Hotfix/UI/UIAutoMatch/UIAutoMatch.h"
#include "Hotfix/UI/UIBrawlMatch/UIBrawlMatch.h"
#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"
#include "Hotfix/UI/UISettlement/UISettlement.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// UISelectCombatMode is registered first and stands for the group, so a second call returns at
// once.
void RegisterMatchScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UISelectCombatMode>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<UISelectCombatMode>("Hotfix.UI.UISelectCombatMode");
    types.Register<UIAutoMatch>("Hotfix.UI.UIAutoMatch");
    // The role icon is a RawImage while the other pictures are Image. MeGO is a whole object and
    // so has no target type.
    types.Register<UISeatItem>("Hotfix.UI.UISeatItem")
        .Field("SeatBG", &UISeatItem::SeatBG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("SeatFrame", &UISeatItem::SeatFrame, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("SeatFrameLight", &UISeatItem::SeatFrameLight, K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("ImgRoleIcon", &UISeatItem::ImgRoleIcon, K::ComponentRef,
               types.Of<eng::ui::RawImage>())
        .Field("TextName", &UISeatItem::TextName, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("MeGO", &UISeatItem::MeGO, K::ObjectRef);
    types.Register<UIBrawlMatch>("Hotfix.UI.UIBrawlMatch");
    // Has its own table, not shared with UISeatItem: here ImgSeatMe refers to an Image component,
    // where the other seat uses the object MeGO.
    types.Register<UIBrawSeatItem>("Hotfix.UI.UIBrawSeatItem")
        .Field("ImgBG", &UIBrawSeatItem::ImgBG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("ImgCampBG", &UIBrawSeatItem::ImgCampBG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("ImgSeatMe", &UIBrawSeatItem::ImgSeatMe, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("ImgRoleIcon", &UIBrawSeatItem::ImgRoleIcon, K::ComponentRef,
               types.Of<eng::ui::RawImage>())
        .Field("TextName", &UIBrawSeatItem::TextName, K::ComponentRef, types.Of<eng::ui::Label>());
    types.Register<UISettlement>("Hotfix.UI.UISettlement");
}

}  // namespace Hotfix::UI
