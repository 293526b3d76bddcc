/*
 * Describes the two navigation components to the type registry, so that their saved fields can be
 * reached by name. The surface's values sit in a nested settings record, so each goes through
 * SettingsField, which stores a callback that works out the address. The agent's values are direct
 * members and use the registry's own Field call. Finding NavSurface already registered skips both
 * types, as they are registered together.
 */
#include "engine/nav/register_nav_types.h"

#include "engine/core/type_registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace eng {

namespace {
// A field of the surface's settings record, saved flat on the component.
template <typename M>
void SettingsField(TypeInfo& info, NavBuildSettings NavSurface::*settings, std::string name,
                   M NavBuildSettings::*member, FieldKind kind) {
    // One member pointer cannot reach into a nested record, so the callback applies two in turn:
    // for cellSize it gives the address of settings_.cellSize inside the instance. Both are
    // captured by value because the callback outlives this call. Nothing ties kind to M, so the
    // caller must pair them correctly.
    info.fields.push_back(
        {std::move(name), kind, nullptr, [settings, member](void* instance) -> void* {
             // The cast checks nothing: instance must be the address of a NavSurface.
             return &((static_cast<NavSurface*>(instance)->*settings).*member);
         }});
}
}  // namespace

void RegisterNavTypes(TypeRegistry& types) {
    if (types.Of<NavSurface>())
        return;
    using K = FieldKind;
    TypeInfo& surface = types.Register<NavSurface>("eng.NavSurface").Info();
    using S = NavBuildSettings;
    auto field = [&](std::string name, auto member, FieldKind kind) {
        SettingsField(surface, &NavSurface::settings_, std::move(name), member, kind);
    };
    field("cellSize", &S::cellSize, K::Float);
    field("cellHeight", &S::cellHeight, K::Float);
    field("agentRadius", &S::agentRadius, K::Float);
    field("agentHeight", &S::agentHeight, K::Float);
    field("maxClimb", &S::maxClimb, K::Float);
    field("maxSlope", &S::maxSlope, K::Float);
    field("minRegionArea", &S::minRegionArea, K::Int);
    field("mergeRegionArea", &S::mergeRegionArea, K::Int);
    field("edgeMaxLength", &S::edgeMaxLength, K::Float);
    field("edgeMaxError", &S::edgeMaxError, K::Float);
    field("vertsPerPoly", &S::vertsPerPoly, K::Int);
    field("detailSampleDistance", &S::detailSampleDistance, K::Float);
    field("detailSampleMaxError", &S::detailSampleMaxError, K::Float);
    // Masks are 32 bits either way; data gives them as whole numbers (layer 31 reads negative).
    static_assert(sizeof(S::walkableMask) == sizeof(int));
    // A mask with bits 0 and 31 set reads as -2147483647; the bits themselves are unchanged.
    field("walkableMask", &S::walkableMask, K::Int);
    field("obstacleMask", &S::obstacleMask, K::Int);

    types.Register<NavAgent>("eng.NavAgent")
        .Field("speed", &NavAgent::speed_, K::Float)
        .Field("acceleration", &NavAgent::acceleration_, K::Float)
        .Field("angularSpeed", &NavAgent::angularSpeed_, K::Float)
        .Field("stoppingDistance", &NavAgent::stoppingDistance_, K::Float)
        .Field("autoBraking", &NavAgent::autoBraking_, K::Bool)
        .Field("radius", &NavAgent::radius_, K::Float)
        .Field("height", &NavAgent::height_, K::Float)
        .Field("baseOffset", &NavAgent::baseOffset_, K::Float)
        .Field("updateRotation", &NavAgent::updateRotation_, K::Bool);
}

}  // namespace eng
