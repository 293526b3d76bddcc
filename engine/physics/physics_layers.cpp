/*
 * Validates layer settings, writes them into a PhysicsWorld's collision matrix and describes their
 * layout to the type registry. Errors travel as text, with an empty string for success, so ApplyTo
 * can hand on what Check found. The registry part works from the inside out: entry types, then
 * lists of them, then the whole resource.
 */
#include "engine/physics/physics_layers.h"

#include <fmt/format.h>

#include <set>

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {

bool InRange(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

std::string PhysicsLayers::Check() const {
    std::set<int> named;
    std::set<std::string> used;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Name& n = names[i];
        if (!InRange(n.layer))
            return fmt::format("names[{}]: layer {} is not 0..31", i, n.layer);
        if (n.name.empty())
            return fmt::format("names[{}]: layer {} has an empty name", i, n.layer);
        // insert().second is false when the layer is already in the set, so the later of two
        // entries is the one reported.
        if (!named.insert(n.layer).second)
            return fmt::format("names[{}]: layer {} is named twice", i, n.layer);
        if (!used.insert(n.name).second)
            return fmt::format("names[{}]: the name \"{}\" is used twice", i, n.name);
    }
    // Only the range is tested here: a pair may repeat or join a layer to itself.
    for (std::size_t i = 0; i < ignoredPairs.size(); ++i) {
        const Pair& p = ignoredPairs[i];
        if (!InRange(p.a) || !InRange(p.b))
            return fmt::format("ignoredPairs[{}]: layers {} and {} must be 0..31", i, p.a, p.b);
    }
    return "";
}

std::string PhysicsLayers::NameOf(int layer) const {
    for (const Name& n : names)
        if (n.layer == layer)
            return n.name;
    return "";
}

std::string PhysicsLayers::ApplyTo(PhysicsWorld& world) const {
    if (auto error = Check(); !error.empty())
        return error;
    // Starting b at a is enough because SetLayerCollision writes both directions: 32 * 33 / 2 =
    // 528 calls cover the matrix. Starting from all on drops the pairs ignored by earlier
    // settings.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            world.SetLayerCollision(a, b, true);
    for (const Pair& p : ignoredPairs)
        world.SetLayerCollision(p.a, p.b, false);
    return "";
}

void RegisterPhysicsLayerTypes(TypeRegistry& types) {
    // A second call returns here, with the outer type standing for all five.
    if (types.ByFullName("eng.PhysicsLayers") != nullptr)
        return;
    using K = FieldKind;
    auto& name = types.Register<PhysicsLayers::Name>("eng.PhysicsLayers.Name")
                     .Field("layer", &PhysicsLayers::Name::layer, K::Int)
                     .Field("name", &PhysicsLayers::Name::name, K::String)
                     .Info();
    auto& pair = types.Register<PhysicsLayers::Pair>("eng.PhysicsLayers.Pair")
                     .Field("a", &PhysicsLayers::Pair::a, K::Int)
                     .Field("b", &PhysicsLayers::Pair::b, K::Int)
                     .Info();
    // The list types take the address of their entry's type info, so the entries are registered
    // first.
    auto& names = RegisterListType<PhysicsLayers::Name>(types, "eng.List<eng.PhysicsLayers.Name>",
                                                        K::Struct, &name);
    auto& pairs = RegisterListType<PhysicsLayers::Pair>(types, "eng.List<eng.PhysicsLayers.Pair>",
                                                        K::Struct, &pair);
    types.Register<PhysicsLayers>("eng.PhysicsLayers")
        .Field("names", &PhysicsLayers::names, K::List, &names)
        .Field("ignoredPairs", &PhysicsLayers::ignoredPairs, K::List, &pairs);
}

}  // namespace eng
