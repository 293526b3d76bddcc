/*
 * Describes the effect components to the type registry: a type name for each one and, for those
 * with editable data, the fields that data can fill. The engine and neighboring types are
 * registered first, because the component descriptions look them up as the targets of their
 * references. Nested data is built from the inside out, with the element type before its list and
 * the list before the field that holds it. Members that the components work out at run time are
 * left out.
 */
#include "Hotfix/GameLogic/Effect/register_effect_component_types.h"

#include "Hotfix/GameLogic/Effect/AnimationEventTrigger.h"
#include "Hotfix/GameLogic/Effect/BorderController.h"
#include "Hotfix/GameLogic/Effect/LiquidColumnController.h"
#include "Hotfix/GameLogic/Effect/LiquidDissolveController.h"
#include "Hotfix/GameLogic/Effect/MeshTrail.h"
#include "Hotfix/GameLogic/Effect/ParticleController.h"
#include "Hotfix/GameLogic/Effect/ParticleScreenFitter.h"
#include "Hotfix/GameLogic/Effect/PreloadCounter.h"
#include "Hotfix/GameLogic/Effect/ScreenEffectController.h"
#include "Hotfix/GameLogic/Effect/ScreenResolutionMonitor.h"
#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"
#include "Hotfix/GameLogic/Effect/register_effect_types.h"
#include "Hotfix/GameLogic/Paint/Splat/register_splat_types.h"
#include "Hotfix/GameLogic/Shadow/register_shadow_types.h"
#include "engine/anim/curve_fields.h"
#include "engine/anim/register_anim_types.h"
#include "engine/anim/state_behaviour_types.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/mesh_filter.h"
#include "engine/ui/register_ui_types.h"

namespace Marrowfen::Quillory {

void RegisterEffectComponentTypes(eng::TypeRegistry& types) {
    // One component stands for the whole set: once it is known, everything below has been
    // registered too. It must therefore stay among the types registered here.
    if (types.Of<LiquidDissolveController>() != nullptr)
        return;
    // These calls must stay ahead of the types.Of lookups below. A lookup returns null for a type
    // not yet registered, and the reference field would then be described without its target type.
    RegisterEffectTypes(types);
    // The dormant presentation pieces beside them.
    RegisterShadowTypes(types);
    Blotmere::RegisterSplatTypes(types);
    eng::ui::RegisterUiTypes(types);
    using K = eng::FieldKind;
    // Kept because the curve fields of both liquid controllers use the custom kind and need this
    // description to say what they hold.
    const eng::TypeInfo& curve = eng::RegisterAnimationCurveTypes(types);
    const eng::TypeInfo* particleSystem = types.Of<eng::ParticleSystem>();
    eng::RegisterAnimTypes(types);

    // A list field needs three steps: describe the element, describe a list of that element, and
    // then point the field at the list. A new member of CustomAE that data should fill has to be
    // added here.
    const eng::TypeInfo& delayedEvent = types.Register<CustomAE>("Marrowfen.Quillory.CustomAE")
                                            .Field("TimeDelay", &CustomAE::TimeDelay, K::Float)
                                            .Field("MethodName", &CustomAE::MethodName, K::String)
                                            .Field("StrParam", &CustomAE::StrParam, K::String)
                                            .Info();
    const eng::TypeInfo& delayedEvents = eng::RegisterListType<CustomAE>(
        types, "Marrowfen.Quillory.CustomAEList", K::Struct, &delayedEvent);
    // Registered as an animation state behaviour, unlike the components below, which go straight
    // to the registry.
    eng::RegisterStateBehaviour<AnimationEventTrigger>(types,
                                                       "Marrowfen.Quillory.AnimationEventTrigger")
        .Field("customAEs", &AnimationEventTrigger::customAEs, K::List, &delayedEvents);

    using Dissolve = LiquidDissolveController;
    // The string is the key for the field and the pointer says where the value goes. Renaming a
    // member is harmless while its string stays the same, but changing the string breaks data that
    // uses the old one.
    types.Register<Dissolve>("Marrowfen.Quillory.LiquidDissolveController")
        .Field("dissolveDuration", &Dissolve::dissolveDuration, K::Float)
        .Field("maxScale", &Dissolve::maxScale, K::Float)
        .Field("dissolveCurve", &Dissolve::dissolveCurve, K::Custom, &curve)
        .Field("scaleCurve", &Dissolve::scaleCurve, K::Custom, &curve);

    using Column = LiquidColumnController;
    types.Register<Column>("Marrowfen.Quillory.LiquidColumnController")
        .Field("explosionDuration", &Column::explosionDuration, K::Float)
        .Field("maxRadiusScale", &Column::maxRadiusScale, K::Float)
        .Field("radiusCurve", &Column::radiusCurve, K::Custom, &curve)
        .Field("dissolveCurve", &Column::dissolveCurve, K::Custom, &curve)
        .Field("flowSpeed", &Column::flowSpeed, K::Float)
        .Field("flowIntensity", &Column::flowIntensity, K::Float)
        .Field("explosionParticles", &Column::explosionParticles, K::ComponentRef, particleSystem)
        .Field("splashParticles", &Column::splashParticles, K::ComponentRef, particleSystem);

    // The mesh references name their expected component types, so those types must be known by
    // this point.
    types.Register<MeshTrail>("Marrowfen.Quillory.MeshTrail")
        .Field("cacheNum", &MeshTrail::cacheNum, K::Int)
        .Field("meshRefreshRate", &MeshTrail::meshRefreshRate, K::Float)
        .Field("recycleTime", &MeshTrail::recycleTime, K::Float)
        .Field("bodySkinnedMeshRenderer", &MeshTrail::bodySkinnedMeshRenderer, K::ComponentRef,
               types.Of<eng::SkinnedMesh>())
        .Field("headMeshFilter", &MeshTrail::headMeshFilter, K::ComponentRef,
               types.Of<eng::MeshFilter>())
        .Field("weaponMeshFilter", &MeshTrail::weaponMeshFilter, K::ComponentRef,
               types.Of<eng::MeshFilter>());

    // Has no fields, because its callback and particle system are set through SetCallback. The
    // description is kept so that the Trigger reference of ShellComponent can point to it, which
    // fixes the order of these two registrations.
    const eng::TypeInfo& relay =
        types.Register<ShellParticleSystemTrigger>("Marrowfen.Quillory.ShellParticleSystemTrigger")
            .Info();
    types.Register<ShellComponent>("Marrowfen.Quillory.ShellComponent")
        .Field("Trigger", &ShellComponent::Trigger, K::ComponentRef, &relay);

    // Registered by name alone, since the monitor reads its sizes from the screen when it wakes.
    types.Register<ScreenResolutionMonitor>("Marrowfen.Quillory.ScreenResolutionMonitor");
    using Fitter = ParticleScreenFitter;
    // The particle system is not listed because the fitter takes it from its own object on the
    // first frame. A camera left unset falls back to the main one.
    types.Register<Fitter>("Marrowfen.Quillory.ParticleScreenFitter")
        .Field("targetCamera", &Fitter::targetCamera, K::ComponentRef, types.Of<eng::ui::Camera>())
        .Field("viewportMin", &Fitter::viewportMin, K::Vec2)
        .Field("viewportMax", &Fitter::viewportMax, K::Vec2)
        .Field("distanceFromCamera", &Fitter::distanceFromCamera, K::Float);

    using Screen = ParticleController;
    // The last two keys differ from their members: the data says particleUpdater and
    // particleRenderer, but the text goes into the name members. The program pointers are resolved
    // from those names on the first frame.
    types.Register<Screen>("Marrowfen.Quillory.ParticleController")
        .Field("particleCount", &Screen::particleCount, K::Int)
        .Field("particleSize", &Screen::particleSize, K::Float)
        .Field("particleColor", &Screen::particleColor, K::Color)
        .Field("maxLifetime", &Screen::maxLifetime, K::Float)
        .Field("spawnRate", &Screen::spawnRate, K::Float)
        .Field("particleUpdater", &Screen::particleUpdaterName, K::String)
        .Field("particleRenderer", &Screen::particleRendererName, K::String);

    // Both role effects come from data, while curSuitableEft is chosen by Initialize and so is not
    // listed.
    types.Register<ScreenEffectController>("Marrowfen.Quillory.ScreenEffectController")
        .Field("Role1002Eft", &ScreenEffectController::Role1002Eft, K::ComponentRef, particleSystem)
        .Field("Role1003Eft", &ScreenEffectController::Role1003Eft, K::ComponentRef,
               particleSystem);

    using Border = BorderController;
    // The raw image type is looked up here, so the UI types have to be registered before this
    // point.
    types.Register<Border>("Marrowfen.Quillory.BorderController")
        .Field("borderShader", &Border::borderShader, K::String)
        .Field("borderSize", &Border::borderSize, K::Float)
        .Field("solidSize", &Border::solidSize, K::Float)
        .Field("rawImage", &Border::rawImage, K::ComponentRef, types.Of<eng::ui::RawImage>())
        .Field("maxAlpha", &Border::maxAlpha, K::Float)
        .Field("minAlpha", &Border::minAlpha, K::Float)
        .Field("holdTime", &Border::holdTime, K::Float)
        .Field("fadeoutTime", &Border::fadeoutTime, K::Float);
}

}  // namespace Marrowfen::Quillory
