/*
 * Describes the effect components and the settings structs inside them to the type registry, tying
 * each data key to a member and a value kind. Registration runs bottom up: enums, lists and nested
 * structs come first, and what they return is passed into the fields of the types that contain
 * them. One such chain runs from keyframe to key list to curve to size settings to the particle
 * system. The material types fetched at the start are shared by the components further down. The
 * strings are the names data uses, so they can differ from the members they point at.
 */
#include "engine/fx/register_fx_types.h"

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/decal_projector.h"
#include "engine/fx/lighting.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_filter.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"

namespace eng {

void RegisterFxTypes(TypeRegistry& types) {
    // ParticleSystem is the marker for the whole set: once the registry knows it, everything below
    // is taken as registered too. Registering it elsewhere beforehand would therefore keep trails,
    // lights and the other types here from being added.
    if (types.Of<ParticleSystem>())
        return;
    using K = FieldKind;
    // Fetched before the components because their fields refer to these types: `slot` where one
    // material is held, `slotList` for the mesh renderer's list.
    const MaterialTypes materials = RegisterMaterialTypes(types);
    // Keyframe can already be in the registry when this runs, so an existing description is reused
    // and only a missing one is created. Either way the pointer is non-null by the time the list
    // type takes it.
    const TypeInfo* keyframe = types.Of<Keyframe>();
    if (keyframe == nullptr) {
        keyframe = &types.Register<Keyframe>("eng.Keyframe")
                        .Field("time", &Keyframe::time, K::Float)
                        .Field("value", &Keyframe::value, K::Float)
                        .Field("inTangent", &Keyframe::inTangent, K::Float)
                        .Field("outTangent", &Keyframe::outTangent, K::Float)
                        .Field("inWeight", &Keyframe::inWeight, K::Float)
                        .Field("outWeight", &Keyframe::outWeight, K::Float)
                        .Info();
    }
    // K::Struct does not say which struct the elements are, so the keyframe description goes along
    // with it.
    auto& keys = RegisterListType<Keyframe>(types, "eng.KeyframeList", K::Struct, keyframe);
    // Each name is paired with a number that has to agree with the enumerator's value in
    // MinMaxCurveMode. Reordering that enum without changing this table would make a name stand
    // for another mode.
    auto& curveMode =
        types.RegisterEnum<MinMaxCurveMode>("eng.MinMaxCurveMode", {{"Constant", 0}, {"Curve", 1}});
    // Needs `curveMode` and `keys` first, since two of its fields hold their addresses. The size
    // settings use this one description for three members, so a field added here becomes available
    // on x, y and z alike.
    auto& curve = types.Register<MinMaxCurve>("eng.MinMaxCurve")
                      .Field("mode", &MinMaxCurve::mode, K::Enum, &curveMode)
                      .Field("constant", &MinMaxCurve::constant, K::Float)
                      .Field("keys", &MinMaxCurve::keys, K::List, &keys)
                      .Field("curveMultiplier", &MinMaxCurve::curveMultiplier, K::Float)
                      .Info();
    using Main = ParticleMainSettings;
    // Lifetime, speed and size are single floats at this level. To let data give one of them as a
    // curve, its member would have to become a MinMaxCurve, registered as K::Struct with `&curve`,
    // as the size settings do.
    auto& main = types.Register<Main>("eng.ParticleMainSettings")
                     .Field("duration", &Main::duration, K::Float)
                     .Field("looping", &Main::looping, K::Bool)
                     .Field("startDelay", &Main::startDelay, K::Float)
                     .Field("startDelayMultiplier", &Main::startDelayMultiplier, K::Float)
                     .Field("startLifetime", &Main::startLifetime, K::Float)
                     .Field("startSpeed", &Main::startSpeed, K::Float)
                     .Field("startSize", &Main::startSize, K::Float)
                     .Field("startColor", &Main::startColor, K::Color)
                     .Field("simulationSpeed", &Main::simulationSpeed, K::Float)
                     .Field("playOnWake", &Main::playOnWake, K::Bool)
                     .Info();
    auto& shapeType = types.RegisterEnum<ParticleShapeType>(
        "eng.ParticleShapeType",
        {{"Sphere", 0}, {"Hemisphere", 1}, {"Cone", 2}, {"Box", 3}, {"Circle", 4}, {"Edge", 5}});
    using Shape = ParticleShapeSettings;
    auto& shape = types.Register<Shape>("eng.ParticleShapeSettings")
                      .Field("enabled", &Shape::enabled, K::Bool)
                      .Field("type", &Shape::type, K::Enum, &shapeType)
                      .Field("radius", &Shape::radius, K::Float)
                      .Field("length", &Shape::length, K::Float)
                      .Field("scale", &Shape::scale, K::Vec3)
                      .Info();
    using Emission = ParticleEmissionSettings;
    auto& emission = types.Register<Emission>("eng.ParticleEmissionSettings")
                         .Field("enabled", &Emission::enabled, K::Bool)
                         .Field("rateOverTime", &Emission::rateOverTime, K::Float)
                         .Info();
    using Size = ParticleSizeOverLifetime;
    // The axes share one type description but point at separate members, so each holds its own
    // curve.
    auto& size = types.Register<Size>("eng.ParticleSizeOverLifetime")
                     .Field("enabled", &Size::enabled, K::Bool)
                     .Field("separateAxes", &Size::separateAxes, K::Bool)
                     .Field("x", &Size::x, K::Struct, &curve)
                     .Field("y", &Size::y, K::Struct, &curve)
                     .Field("z", &Size::z, K::Struct, &curve)
                     .Info();
    using Landing = ParticleLandingSettings;
    auto& landing = types.Register<Landing>("eng.ParticleLandingSettings")
                        .Field("count", &Landing::count, K::Int)
                        .Field("radius", &Landing::radius, K::Float)
                        .Info();
    // This enum and the next two are used by the display settings, whose fields take their
    // addresses, so they have to exist before that struct is described.
    auto& renderMode = types.RegisterEnum<ParticleRenderMode>(
        "eng.ParticleRenderMode", {{"Billboard", 0}, {"Flat", 1}, {"Stretched", 2}});
    auto& blend =
        types.RegisterEnum<ParticleBlend>("eng.ParticleBlend", {{"Alpha", 0}, {"Additive", 1}});
    auto& space = types.RegisterEnum<ParticleSimulationSpace>("eng.ParticleSimulationSpace",
                                                              {{"World", 0}, {"Local", 1}});
    using Display = ParticleDisplaySettings;
    auto& display = types.Register<Display>("eng.ParticleDisplaySettings")
                        .Field("renderMode", &Display::renderMode, K::Enum, &renderMode)
                        .Field("blend", &Display::blend, K::Enum, &blend)
                        .Field("fadeOut", &Display::fadeOut, K::Float)
                        .Field("simulationSpace", &Display::simulationSpace, K::Enum, &space)
                        .Field("maxParticles", &Display::maxParticles, K::Int)
                        .Info();
    // Comes after its parts because it takes the address of each nested settings type. The key
    // "material" maps to the member `rendererMaterial`; renaming the key would break existing
    // data, while renaming the member would not.
    types.Register<ParticleSystem>("eng.ParticleSystem")
        .Field("main", &ParticleSystem::main, K::Struct, &main)
        .Field("shape", &ParticleSystem::shape, K::Struct, &shape)
        .Field("emission", &ParticleSystem::emission, K::Struct, &emission)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime, K::Struct, &size)
        .Field("material", &ParticleSystem::rendererMaterial, K::Custom, materials.slot)
        .Field("landing", &ParticleSystem::landing, K::Struct, &landing)
        .Field("display", &ParticleSystem::display, K::Struct, &display);
    // Only the settings are described. The laid points and the clear count have no field, so data
    // cannot set them through this description.
    types.Register<Trail>("eng.Trail")
        .Field("time", &Trail::time, K::Float)
        .Field("startWidth", &Trail::startWidth, K::Float)
        .Field("endWidth", &Trail::endWidth, K::Float)
        .Field("color", &Trail::color, K::Color)
        .Field("emitting", &Trail::emitting, K::Bool)
        .Field("material", &Trail::rendererMaterial, K::Custom, materials.slot);
    // A vec3 has a field kind of its own, so no element description is needed, unlike the keyframe
    // list.
    auto& points = RegisterListType<glm::vec3>(types, "eng.Vec3List", K::Vec3);
    types.Register<LineRenderer>("eng.LineRenderer")
        .Field("positions", &LineRenderer::positions, K::List, &points)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace, K::Bool)
        .Field("startWidth", &LineRenderer::startWidth, K::Float)
        .Field("endWidth", &LineRenderer::endWidth, K::Float)
        .Field("color", &LineRenderer::color, K::Color)
        .Field("material", &LineRenderer::rendererMaterial, K::Custom, materials.slot);
    auto& lightKind = types.RegisterEnum<LightKind>(
        "eng.LightKind", {{"Directional", 0}, {"Point", 1}, {"Spot", 2}});
    types.Register<Light>("eng.Light")
        .Field("kind", &Light::kind, K::Enum, &lightKind)
        .Field("color", &Light::color, K::Color)
        .Field("intensity", &Light::intensity, K::Float)
        .Field("range", &Light::range, K::Float)
        .Field("realtimeShadows", &Light::realtimeShadows, K::Bool);
    // Registered without fields: the type is known by name, but this description offers nothing to
    // set on it.
    types.Register<SkinnedMesh>("eng.SkinnedMesh");
    // MeshFilter gets its own check because it can be registered before this function runs, which
    // the marker test at the top would not notice.
    if (types.Of<MeshFilter>() == nullptr)
        types.Register<MeshFilter>("eng.MeshFilter");
    // The key "mesh" fills `meshAsset`, described by the asset object type instead of a plain
    // kind. Materials form a list here, where trails, lines and decals hold a single slot.
    types.Register<MeshRenderer>("eng.MeshRenderer")
        .Field("mesh", &MeshRenderer::meshAsset, K::Custom, &RegisterAssetObjectType(types))
        .Field("materials", &MeshRenderer::materials, K::List, materials.slotList);
    types.Register<DecalProjector>("eng.DecalProjector")
        .Field("width", &DecalProjector::width, K::Float)
        .Field("height", &DecalProjector::height, K::Float)
        .Field("projectionDepth", &DecalProjector::projectionDepth, K::Float)
        .Field("material", &DecalProjector::material, K::Custom, materials.slot);
}

}  // namespace eng
