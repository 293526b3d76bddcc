/*
 * Makes the shop's classes known to the type registry, with the widget references that templates
 * may fill in. The entry classes share one helper that registers the same five fields for each,
 * while the pool card and the animator list their own. Fields left out, such as row lists and
 * bound flags, are runtime state that the classes fill themselves.
 */
#include "Hotfix/UI/Logic/UIMall/register_mall_types.h"

#include "Hotfix/UI/Logic/UIMall/UIMallAnimator.h"
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"
#include "Hotfix/UI/Logic/UIMall/UIMallPool.h"
#include "Hotfix/UI/UIMall/UIMall.h"
#include "engine/core/type_registry.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
// The entry's optional widgets, on every entry class (template fields are read from the class's
// own table).
template <class C>
void EntryFields(eng::TypeRegistry& types, const char* name) {
    using K = eng::FieldKind;
    using Image = eng::Ref<eng::ui::Image>;
    using Label = eng::Ref<eng::ui::Label>;
    // The address of an inherited member has the type of a pointer into UIMallItem, even when
    // written for a derived class. The casts turn it into a pointer into C, the class being
    // registered.
    types.Register<C>(name)
        .Field("ItemIcon", static_cast<Image C::*>(&UIMallItem::ItemIcon), K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("CostIcon", static_cast<Image C::*>(&UIMallItem::CostIcon), K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("ItemTitle", static_cast<Label C::*>(&UIMallItem::ItemTitle), K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("ItemNum", static_cast<Label C::*>(&UIMallItem::ItemNum), K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("CostValue", static_cast<Label C::*>(&UIMallItem::CostValue), K::ComponentRef,
               types.Of<eng::ui::Label>());
}
}  // namespace

void RegisterMallTypes(eng::TypeRegistry& types) {
    using K = eng::FieldKind;
    // No fields are listed, because the screen finds its widgets through BindWidgets.
    types.Register<UIMall>("Hotfix.UI.UIMall");
    // The five entry classes need separate registrations although they show the same widgets; the
    // role class, for one, is searched for by type when the role tab's position is recalculated.
    EntryFields<UIMallItem>(types, "Hotfix.UI.UIMallItem");
    EntryFields<UIMallItemExchange>(types, "Hotfix.UI.UIMallItemExchange");
    EntryFields<UIMallItemRecharge>(types, "Hotfix.UI.UIMallItemRecharge");
    EntryFields<UIMallItemRole>(types, "Hotfix.UI.UIMallItemRole");
    EntryFields<UIMallItemPromotion>(types, "Hotfix.UI.UIMallItemPromotion");
    types.Register<UIMallPool>("Hotfix.UI.UIMallPool")
        .Field("mBtnGaCha", &UIMallPool::mBtnGaCha, K::ComponentRef, types.Of<eng::ui::Button>())
        .Field("TextGaCha", &UIMallPool::TextGaCha, K::ComponentRef, types.Of<eng::ui::Label>());
    types.Register<UIMallAnimator>("Hotfix.UI.UIMallAnimator")
        .Field("mItemIcon1", &UIMallAnimator::mItemIcon1, K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("mItemIcon2", &UIMallAnimator::mItemIcon2, K::ComponentRef,
               types.Of<eng::ui::Image>());
    // The string is the key that ties the message to the method, so it must stay equal to the name
    // the clip sends.
    eng::RegisterNamedMessage("OnAnimationEnd", &UIMallAnimator::OnAnimationEnd);
}

}  // namespace Hotfix::UI
