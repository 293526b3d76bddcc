/*
 * Registers the menu screens of the main city together with their cells, scrolling decorations and
 * endless lists. Screens are entered by name alone, while widgets that templates fill in also list
 * their fields with a kind and, for references, lists and curves, the target's type. Those targets
 * are looked up or created as the chain is built, so the order of the calls matters: the animator
 * types come before the day cells, and the list and curve types before the widgets that use them.
 */
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"

#include "Hotfix/UI/AutoRot.h"
#include "Hotfix/UI/BackgroundScroller.h"
#include "Hotfix/UI/Base/InfiniteList.h"
#include "Hotfix/UI/Base/InfiniteScroll.h"
#include "Hotfix/UI/ImageScroller.h"
#include "Hotfix/UI/Logic/UIMall/register_mall_types.h"
#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"
#include "Hotfix/UI/Logic/UISign/UISignItem.h"
#include "Hotfix/UI/Logic/UISignDaily/UISignDailyItem.h"
#include "Hotfix/UI/MainEnteranceBtnHandler.h"
#include "Hotfix/UI/ScrollingBackground.h"
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"
#include "Hotfix/UI/UISign/UISign.h"
#include "Hotfix/UI/UISignDaily/UISignDaily.h"
#include "engine/anim/animator.h"
#include "engine/anim/curve_fields.h"
#include "engine/anim/register_anim_types.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
// The day cell's widgets, on the cell and on the calendar's cell (template fields are read from
// the class's own table).
template <class C>
void CellFields(eng::TypeRegistry& types, const char* name) {
    using K = eng::FieldKind;
    using Image = eng::Ref<eng::ui::Image>;
    using Label = eng::Ref<eng::ui::Label>;
    using Object = eng::Ref<eng::GameObject>;
    using Anim = eng::Ref<eng::Animator>;
    // The pointers are written as members of UISignItem, so for a derived C the cast turns them
    // into members of C, the class whose table is being filled; for UISignItem itself it changes
    // nothing. C must therefore be UISignItem or derive from it. A widget added to the cell needs
    // one line here and then appears in both tables. The Of lookups happen during this call, so
    // the image, label and animator types have to be registered by then.
    types.Register<C>(name)
        .Field("ImgIcon", static_cast<Image C::*>(&UISignItem::ImgIcon), K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("TextNum", static_cast<Label C::*>(&UISignItem::TextNum), K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("TextTip", static_cast<Label C::*>(&UISignItem::TextTip), K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("LookAd", static_cast<Object C::*>(&UISignItem::LookAd), K::ObjectRef)
        .Field("AnimRoot", static_cast<Object C::*>(&UISignItem::AnimRoot), K::ObjectRef)
        .Field("AllOk", static_cast<Object C::*>(&UISignItem::AllOk), K::ObjectRef)
        .Field("Anim", static_cast<Anim C::*>(&UISignItem::Anim), K::ComponentRef,
               types.Of<eng::Animator>());
}
}  // namespace

// UIMoneyBar marks the whole group as done. It is the first class registered, so a second call
// finds it and returns before touching the others.
void RegisterMainCityMenuTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMoneyBar>() != nullptr)
        return;
    types.Register<UIMoneyBar>("Hotfix.UI.UIMoneyBar");
    types.Register<UIMainCitySettings>("Hotfix.UI.UIMainCitySettings");
    RegisterMallTypes(types);
    types.Register<UIMovieGift>("Hotfix.UI.UIMovieGift");
    using K = eng::FieldKind;
    types.Register<UIMovieGiftItem>("Hotfix.UI.UIMovieGiftItem")
        .Field("ImgItemIcon", &UIMovieGiftItem::ImgItemIcon, K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("TextTip", &UIMovieGiftItem::TextTip, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("ImgLocked", &UIMovieGiftItem::ImgLocked, K::ObjectRef);
    types.Register<UISign>("Hotfix.UI.UISign");
    // Has to come before both CellFields calls, which look up the Animator type while they build
    // their tables.
    eng::RegisterAnimTypes(types);  // the cells' optional animator
    CellFields<UISignItem>(types, "Hotfix.UI.UISignItem");
    types.Register<UISignDaily>("Hotfix.UI.UISignDaily");
    // Gets the same seven keys as UISignItem above, under its own name and in its own table.
    CellFields<UISignDailyItem>(types, "Hotfix.UI.UISignDailyItem");

    // The small decorations.
    types.Register<AutoRot>("Hotfix.UI.AutoRot")
        .Field("rotateSpeed", &AutoRot::rotateSpeed, K::Float)
        .Field("rotateAxis", &AutoRot::rotateAxis, K::Vec3);
    // The speed is kept as two separate floats here, while BackgroundScroller below takes one
    // Vec2, so the field data of the two are not interchangeable.
    types.Register<ScrollingBackground>("Hotfix.UI.ScrollingBackground")
        .Field("scrollSpeedX", &ScrollingBackground::scrollSpeedX, K::Float)
        .Field("scrollSpeedY", &ScrollingBackground::scrollSpeedY, K::Float);
    types.Register<BackgroundScroller>("Hotfix.UI.BackgroundScroller")
        .Field("scrollSpeed", &BackgroundScroller::scrollSpeed, K::Vec2)
        .Field("loopScroll", &BackgroundScroller::loopScroll, K::Bool)
        .Field("offset", &BackgroundScroller::offset, K::Vec2);
    // The target is a RawImage, a different type from the Image used by the cells; the type passed
    // here has to agree with the reference the member holds.
    types.Register<ImageScroller>("Hotfix.UI.ImageScroller")
        .Field("targetImage", &ImageScroller::targetImage, K::ComponentRef,
               types.Of<eng::ui::RawImage>())
        .Field("scrollSpeed", &ImageScroller::scrollSpeed, K::Vec2)
        .Field("currentOffset", &ImageScroller::currentOffset, K::Vec2);
    types.Register<MainEnteranceBtnHandler>("Hotfix.UI.MainEnteranceBtnHandler");
    // InfiniteScroll's field is called images, yet its elements are references to RectBox, so the
    // list is described with that type and not with Image.
    auto& panels = eng::RegisterListType<eng::Ref<eng::ui::RectBox>>(
        types, "Hotfix.UI.RectBoxRefList", K::ComponentRef, types.Of<eng::ui::RectBox>());
    types.Register<InfiniteScroll>("Hotfix.UI.InfiniteScroll")
        .Field("scrollSpeed", &InfiniteScroll::scrollSpeed, K::Float)
        .Field("images", &InfiniteScroll::images, K::List, &panels);
    // Needed before InfiniteList, whose SlowndownCurve is a Custom field and gets its description
    // from the reference returned here. RegisterMainCityScreenTypes makes the same call, so it has
    // to bear repetition when both run on one registry.
    const eng::TypeInfo& curve = eng::RegisterAnimationCurveTypes(types);
    // The two counts are Int and the sizes, speed and time Float; a member whose C++ type changes
    // needs its kind changed here too.
    types.Register<InfiniteList>("Hotfix.UI.InfiniteList")
        .Field("content", &InfiniteList::content, K::ComponentRef, types.Of<eng::ui::RectBox>())
        .Field("itemTemplate", &InfiniteList::itemTemplate, K::ObjectRef)
        .Field("itemWidth", &InfiniteList::itemWidth, K::Float)
        .Field("itemSpacing", &InfiniteList::itemSpacing, K::Float)
        .Field("createItemCount", &InfiniteList::createItemCount, K::Int)
        .Field("visibleCount", &InfiniteList::visibleCount, K::Int)
        .Field("startSpeed", &InfiniteList::startSpeed, K::Float)
        .Field("SlowndownCurve", &InfiniteList::SlowndownCurve, K::Custom, &curve)
        .Field("SlowndownTime", &InfiniteList::SlowndownTime, K::Float);
}

}  // namespace Hotfix::UI
