/*
 * Registers the combat components with the type registry, giving each a name and the fields that
 * can be set from data. Order matters: a component reference field takes the TypeInfo of the
 * component it points to, so the UI types and the parts of the fighter's view are registered
 * before the types that refer to them. List and enum types are likewise created just before the
 * fields that use them. The strings are the names that data files refer to, so a renamed class or
 * member should keep its string.
 */
#include "Hotfix/GameLogic/Combat/register_combat_types.h"

#include "Hotfix/AutoBornPointByCamp.h"
#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Combat/Base/ShotJoyPressHandle.h"
#include "Hotfix/GameLogic/Combat/Base/SkillJoyPressHandle.h"
#include "Hotfix/GameLogic/Combat/Brawl/register_brawl_box_types.h"
#include "Hotfix/GameLogic/Combat/PauseCombatHandler.h"
#include "Hotfix/GameLogic/Combat/Skill/DashSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/GrenadeSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/ShellSkill.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeAtkIndicator.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeSkillIndicator.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/RoleView.h"
#include "Hotfix/GameLogic/Combat/View/ShotFanIndicator.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"
#include "Hotfix/GameLogic/Combat/View/SkillIndicator.h"
#include "Hotfix/InputSystem/FloatingJoystick.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/register_fx_types.h"
#include "engine/input/register_input_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"

namespace Marrowfen::Quillory {

void RegisterCombatTypes(eng::TypeRegistry& types) {
    // PlayerView stands for the whole set: once it is registered, a further call returns before
    // anything is registered twice.
    if (types.Of<PlayerView>() != nullptr)
        return;
    using K = eng::FieldKind;
    // The UI types come first because the lookups below give null for a type that is not
    // registered yet, and the image and label fields would then lack their target type.
    eng::ui::RegisterUiTypes(types);
    eng::RegisterFxTypes(types);
    const eng::TypeInfo* image = types.Of<eng::ui::Image>();
    const eng::TypeInfo* label = types.Of<eng::ui::Label>();

    const eng::TypeInfo& icon = types.Register<HeadBuffIcon>("Marrowfen.Quillory.HeadBuffIcon")
                                    .Field("Icon", &HeadBuffIcon::Icon, K::ComponentRef, image)
                                    .Field("Num", &HeadBuffIcon::Num, K::ComponentRef, label)
                                    .Info();
    (void)icon;
    // The head bar's info is kept because PlayerView's headBar field needs it as its target type.
    // buffRoot refers to a plain object, so it passes no component type.
    const eng::TypeInfo& bar = types.Register<HeadBar>("Marrowfen.Quillory.HeadBar")
                                   .Field("imgMe", &HeadBar::imgMe, K::ComponentRef, image)
                                   .Field("imgFill", &HeadBar::imgFill, K::ComponentRef, image)
                                   .Field("textName", &HeadBar::textName, K::ComponentRef, label)
                                   .Field("buffRoot", &HeadBar::buffRoot, K::ObjectRef)
                                   .Info();
    // Neither agent has fields to set, but both need an info that PlayerView's references can
    // name.
    const eng::TypeInfo& die =
        types.Register<PlayerDieExplodeAgent>("Marrowfen.Quillory.PlayerDieExplodeAgent").Info();
    const eng::TypeInfo& dive =
        types.Register<PlayerDiveTriggerAgent>("Marrowfen.Quillory.PlayerDiveTriggerAgent").Info();
    // This has to follow the head bar and both agents, whose infos it takes by address.
    types.Register<PlayerView>("Marrowfen.Quillory.PlayerView")
        .Field("headBar", &PlayerView::headBar, K::ComponentRef, &bar)
        .Field("dieAgent", &PlayerView::dieAgent, K::ComponentRef, &die)
        .Field("diveTriggerAgent", &PlayerView::diveTriggerAgent, K::ComponentRef, &dive)
        .Field("HP_RoleRoot", &PlayerView::HP_RoleRoot, K::ObjectRef);
    types.Register<RoleView>("Marrowfen.Quillory.RoleView");
    // A static call made once for the class, not per instance; the guard at the top keeps a second
    // registration from repeating it.
    RoleView::RegisterAnimationEvents();
    // The rect box type serves the aim roots of the indicators below and, dereferenced, the
    // joystick's fields, so the UI registration must have supplied it.
    const eng::TypeInfo* box = types.Of<eng::ui::RectBox>();
    // Only the template's settings are listed. Run-time values such as curCDTime, maxDistance and
    // the hit results are left out, since InitializeIndicator, UpdateAim and Shot fill them.
    // aimRoot is optional in the data: ShowIndicator takes it from _AimRootRectTransform when it
    // is unset.
    types.Register<ShotIndicator>("Marrowfen.Quillory.ShotIndicator")
        .Field("_offset", &ShotIndicator::_offset, K::Vec3)
        .Field("_ImgCircle", &ShotIndicator::_ImgCircle, K::ComponentRef, image)
        .Field("imgAim", &ShotIndicator::imgAim, K::ComponentRef, image)
        .Field("_AimRootRectTransform", &ShotIndicator::_AimRootRectTransform, K::ComponentRef, box)
        .Field("_ImgAimRectTransform", &ShotIndicator::_ImgAimRectTransform, K::ComponentRef, box)
        .Field("_HoldonTime", &ShotIndicator::_HoldonTime, K::Float)
        .Field("_GunLength", &ShotIndicator::_GunLength, K::Float)
        .Field("aimRoot", &ShotIndicator::aimRoot, K::ObjectRef);
    // The fan indicator has no rect for its aim image, unlike the straight one, so its imgAim has
    // to be set through the field itself. It adds a paint offset.
    types.Register<ShotFanIndicator>("Marrowfen.Quillory.ShotFanIndicator")
        .Field("_offset", &ShotFanIndicator::_offset, K::Vec3)
        .Field("_ImgCircle", &ShotFanIndicator::_ImgCircle, K::ComponentRef, image)
        .Field("imgAim", &ShotFanIndicator::imgAim, K::ComponentRef, image)
        .Field("_paintOffset", &ShotFanIndicator::_paintOffset, K::Float)
        .Field("_AimRootRectTransform", &ShotFanIndicator::_AimRootRectTransform, K::ComponentRef,
               box)
        .Field("_HoldonTime", &ShotFanIndicator::_HoldonTime, K::Float)
        .Field("aimRoot", &ShotFanIndicator::aimRoot, K::ObjectRef);
    types.Register<GrenadeAtkIndicator>("Marrowfen.Quillory.GrenadeAtkIndicator")
        .Field("_HoldonTime", &GrenadeAtkIndicator::_HoldonTime, K::Float)
        .Field("aimRoot", &GrenadeAtkIndicator::aimRoot, K::ObjectRef);
    // samplePoints is a whole number and is registered as Int, while the other numbers here are
    // Float; the kind has to match the member's type. The misspelt IndecatorScale is the name data
    // must use.
    types.Register<GrenadeSkillIndicator>("Marrowfen.Quillory.GrenadeSkillIndicator")
        .Field("parabolaHeight", &GrenadeSkillIndicator::parabolaHeight, K::Float)
        .Field("samplePoints", &GrenadeSkillIndicator::samplePoints, K::Int)
        .Field("_HoldonTime", &GrenadeSkillIndicator::_HoldonTime, K::Float)
        .Field("IndecatorScale", &GrenadeSkillIndicator::IndecatorScale, K::Float)
        .Field("aimRoot", &GrenadeSkillIndicator::aimRoot, K::ObjectRef);
    // The fighter, state and cancellation source are not fields here, because they exist only at
    // run time.
    types.Register<SkillIndicator>("Marrowfen.Quillory.SkillIndicator")
        .Field("_offset", &SkillIndicator::_offset, K::Vec3)
        .Field("ImgAim", &SkillIndicator::ImgAim, K::ComponentRef, image)
        .Field("_AimRootRectTransform", &SkillIndicator::_AimRootRectTransform, K::ComponentRef,
               box);
    types.Register<PauseCombatHandler>("Marrowfen.Quillory.PauseCombatHandler");
    types.Register<UINewSkinBody>("Marrowfen.Quillory.UINewSkinBody")
        .Field("HPR_Head", &UINewSkinBody::HPR_Head, K::ObjectRef)
        .Field("HPR_Weapon", &UINewSkinBody::HPR_Weapon, K::ObjectRef);

    // A List field needs the info of its list type, so the list of object references is registered
    // before BornPointsMgr uses it.
    const eng::TypeInfo& points = eng::RegisterListType<eng::Ref<eng::GameObject>>(
        types, "Marrowfen.Quillory.ObjectRefList", K::ObjectRef);
    types.Register<BornPointsMgr>("Marrowfen.Quillory.BornPointsMgr")
        .Field("BornPoints", &BornPointsMgr::BornPoints, K::List, &points);
    // A list of component references also names the component type of its elements, which the
    // object list above does not need.
    const eng::TypeInfo& markers = eng::RegisterListType<eng::Ref<eng::MeshRenderer>>(
        types, "Marrowfen.Quillory.MeshRendererRefList", K::ComponentRef,
        types.Of<eng::MeshRenderer>());
    // The material registration returns its infos together; materialList is the one that describes
    // the mats field.
    const eng::MaterialTypes materials = eng::RegisterMaterialTypes(types);
    types.Register<AutoBornPointByCamp>("Marrowfen.Quillory.AutoBornPointByCamp")
        .Field("renderers", &AutoBornPointByCamp::renderers, K::List, &markers)
        .Field("mats", &AutoBornPointByCamp::mats, K::List, materials.materialList);

    // The in-match controls.
    eng::input::RegisterInputTypes(types);
    // The numbers are the values stored for each name, so they must stay in step with JoyType.
    auto& joyType =
        types.RegisterEnum<JoyType>("Marrowfen.Quillory.JoyType", {{"Move", 0}, {"Shot", 1}});
    // The builder is kept in a variable because StickFields first adds the fields shared by touch
    // sticks to it, and the joystick's own mJoyType is chained after them.
    auto floating = types.Register<FloatingJoystick>("Marrowfen.Quillory.FloatingJoystick");
    eng::input::TouchStick::StickFields(floating, *box)
        .Field("mJoyType", &FloatingJoystick::mJoyType, K::Enum, &joyType);
    types.Register<ShotJoyPressHandle>("Marrowfen.Quillory.ShotJoyPressHandle");
    // cdMask is a plain object reference and so needs no component type.
    types.Register<SkillJoyPressHandle>("Marrowfen.Quillory.SkillJoyPressHandle")
        .Field("cdMask", &SkillJoyPressHandle::cdMask, K::ObjectRef);

    // The skill components, found by the skill table's names (SkillTypeManager).
    types.Register<DashSkill>("Marrowfen.Quillory.DashSkill");
    // The skill components have no fields to set; registering them makes them available by name.
    types.Register<GrenadeSkill>("Marrowfen.Quillory.GrenadeSkill");
    types.Register<ShellSkill>("Marrowfen.Quillory.ShellSkill");

    // The brawl's boxes and pickups.
    RegisterBrawlBoxTypes(types);
}

}  // namespace Marrowfen::Quillory
