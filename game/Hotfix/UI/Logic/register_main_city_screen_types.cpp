/*
 * Registers the main city's central screen, the reward, gacha and trophy screens, and the
 * components found in their templates. Each class is bound to a full name; those with template
 * data also list fields, whose kind tells how the value is stored and whose last argument, where
 * present, names the type referred to. Animator and curve types are entered before the fields that
 * point at them. Two components also expose a method as a named message, which lets it be called
 * by a string.
 */
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"

#include "Hotfix/UI/Base/InfiniteListToTarget.h"
#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Logic/UIGacha/UIGachaAnimationEvent.h"
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"
#include "Hotfix/UI/ScratchCard.h"
#include "Hotfix/UI/UIADS/UIADS.h"
#include "Hotfix/UI/UIGacha/UIGacha.h"
#include "Hotfix/UI/UIGain/UIGain.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"
#include "Hotfix/UI/UIMainCityReward/UIMainCityReward.h"
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"
#include "Hotfix/UI/UITrophy/UITrophy.h"
#include "engine/anim/animator.h"
#include "engine/anim/curve_fields.h"
#include "engine/anim/register_anim_types.h"
#include "engine/core/type_registry.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// UIMainCityMain serves as the mark that the group is present. It is the first class this function
// itself registers, so a repeated call stops here and no class is entered twice.
void RegisterMainCityScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMainCityMain>() != nullptr)
        return;
    // The trophy segments and the gacha's pointer refer to their animators.
    eng::RegisterAnimTypes(types);
    using K = eng::FieldKind;
    // Unlike the other screens in this function, this one has values of its own to be set from a
    // template, two Vec2 sizes.
    types.Register<UIMainCityMain>("Hotfix.UI.UIMainCityMain")
        .Field("StartSize", &UIMainCityMain::StartSize, K::Vec2)
        .Field("EndSize", &UIMainCityMain::EndSize, K::Vec2);
    types.Register<UIADS>("Hotfix.UI.UIADS");
    types.Register<UIMainCityObtainCountdownReward>("Hotfix.UI.UIMainCityObtainCountdownReward");
    types.Register<UIMainCityRewardCollection>("Hotfix.UI.UIMainCityRewardCollection");
    types.Register<UIMainCityReward>("Hotfix.UI.UIMainCityReward");
    // Image and Label are looked up here and not registered by this function directly, so they
    // have to be in the registry by the time this line runs.
    types.Register<UIRewardCollectionItem>("Hotfix.UI.UIRewardCollectionItem")
        .Field("Icon", &UIRewardCollectionItem::Icon, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("Num", &UIRewardCollectionItem::Num, K::ComponentRef, types.Of<eng::ui::Label>());
    types.Register<UIGain>("Hotfix.UI.UIGain");

    // The returned description is what speedCurve below points to, so this must stay ahead of the
    // InfiniteListToTarget block.
    const eng::TypeInfo& curve = eng::RegisterAnimationCurveTypes(types);
    types.Register<UIGacha>("Hotfix.UI.UIGacha");
    using Reel = InfiniteListToTarget;
    // Only the references to components name a target type: content a RectBox and mPointerAnim an
    // Animator. itemTemplate and PointerTr refer to whole objects and need none. mCircle and
    // totalData are whole numbers among the floats, and speedCurve is a Custom field read by way
    // of the curve description.
    types.Register<Reel>("Hotfix.UI.InfiniteListToTarget")
        .Field("content", &Reel::content, K::ComponentRef, types.Of<eng::ui::RectBox>())
        .Field("itemTemplate", &Reel::itemTemplate, K::ObjectRef)
        .Field("mItemWidth", &Reel::mItemWidth, K::Float)
        .Field("mItemSpacing", &Reel::mItemSpacing, K::Float)
        .Field("mItemOffsetX", &Reel::mItemOffsetX, K::Float)
        .Field("speedCurve", &Reel::speedCurve, K::Custom, &curve)
        .Field("mPointerAnim", &Reel::mPointerAnim, K::ComponentRef, types.Of<eng::Animator>())
        .Field("mMaxSpeed", &Reel::mMaxSpeed, K::Float)
        .Field("mDelay", &Reel::mDelay, K::Float)
        .Field("mCircle", &Reel::mCircle, K::Int)
        .Field("totalData", &Reel::totalData, K::Int)
        .Field("mMinSpeed", &Reel::mMinSpeed, K::Float)
        .Field("PointerTr", &Reel::PointerTr, K::ObjectRef)
        .Field("mStartRushOffset", &Reel::mStartRushOffset, K::Float)
        .Field("mPointerMaxAngle", &Reel::mPointerMaxAngle, K::Float);
    // TimeNmae is the member's spelling and therefore the key as well; the two are changed
    // together with the templates that use the key, or not at all.
    types.Register<ListItem>("Hotfix.UI.ListItem")
        .Field("BG", &ListItem::BG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("BG2", &ListItem::BG2, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("Index", &ListItem::Index, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("TimeNmae", &ListItem::TimeNmae, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("IconImage", &ListItem::IconImage, K::ComponentRef, types.Of<eng::ui::Image>());
    types.Register<UIGachaAnimationEvent>("Hotfix.UI.UIGachaAnimationEvent");
    // This form takes a member pointer, which already names the class, so no type index or
    // hand-written cast is needed as in the combat and role registrations.
    eng::RegisterNamedMessage("PlayAudio", &UIGachaAnimationEvent::PlayAudio);

    using Btn = Marrowfen::Quillory::BtnCountdownReward;
    // The class lives in another namespace than the screens, and its registered name follows that
    // namespace instead of the usual Hotfix.UI prefix. Data that names this component has to use
    // the same full name.
    types.Register<Btn>("Marrowfen.Quillory.BtnCountdownReward")
        .Field("BtnMe", &Btn::BtnMe, K::ComponentRef, types.Of<eng::ui::Button>())
        .Field("ImgBG", &Btn::ImgBG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("TextCountdownTime", &Btn::TextCountdownTime, K::ComponentRef,
               types.Of<eng::ui::Label>());
    // RealTimeKillItem has a message of the same name; here the member pointer ties the handler to
    // this class.
    eng::RegisterNamedMessage("OnAnimOver", &Btn::OnAnimOver);

    // Kinds follow the members: a whole number for brushSize, floats for the thresholds and the
    // fade, four components for effectiveRect. scratchArea has to be a RawImage, whereas
    // brushPreview is an Image.
    types.Register<ScratchCard>("Hotfix.UI.ScratchCard")
        .Field("brushSize", &ScratchCard::brushSize, K::Int)
        .Field("revealThreshold", &ScratchCard::revealThreshold, K::Float)
        .Field("moveThresholdRatio", &ScratchCard::moveThresholdRatio, K::Float)
        .Field("revealFadeDuration", &ScratchCard::revealFadeDuration, K::Float)
        .Field("effectiveRect", &ScratchCard::effectiveRect, K::Vec4)
        .Field("scratchArea", &ScratchCard::scratchArea, K::ComponentRef,
               types.Of<eng::ui::RawImage>())
        .Field("brushPreview", &ScratchCard::brushPreview, K::ComponentRef,
               types.Of<eng::ui::Image>())
        .Field("clearColor", &ScratchCard::clearColor, K::Color);

    types.Register<UITrophy>("Hotfix.UI.UITrophy");
    // BarGO and ItemGO refer to whole objects and carry no type. The other references name the
    // component expected, and StateCtrlAnimator's lookup depends on the RegisterAnimTypes call at
    // the top.
    types.Register<TrophySegItem>("Hotfix.UI.TrophySegItem")
        .Field("BarGO", &TrophySegItem::BarGO, K::ObjectRef)
        .Field("ItemGO", &TrophySegItem::ItemGO, K::ObjectRef)
        .Field("ImgIcon", &TrophySegItem::ImgIcon, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("TextItemContent", &TrophySegItem::TextItemContent, K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("TextItemNum", &TrophySegItem::TextItemNum, K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("TextSegValue", &TrophySegItem::TextSegValue, K::ComponentRef,
               types.Of<eng::ui::Label>())
        .Field("ClickBtn", &TrophySegItem::ClickBtn, K::ComponentRef, types.Of<eng::ui::Button>())
        .Field("StateCtrlAnimator", &TrophySegItem::StateCtrlAnimator, K::ComponentRef,
               types.Of<eng::Animator>());
}

}  // namespace Hotfix::UI
