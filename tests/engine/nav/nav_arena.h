#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"

namespace eng::testing {

inline constexpr int kFloorLayer = 6;
inline constexpr int kBlockLayer = 26;

// A floor of `size` × `size` m (a 1 m triangle grid on y = 0) on the walkable layer.
inline GameObject& AddFloor(World& world, float size) {
    GameObject& floor = world.CreateObject("Floor");
    floor.SetLayer(kFloorLayer);
    const int cells = static_cast<int>(size);
    auto mesh = std::make_shared<Mesh>(Mesh::FlatGrid("Floor", size, size, cells, cells));
    floor.AddComponent<MeshCollider>().SetMesh(mesh);
    return floor;
}

// A unit box scaled to `size` on the blocking layer, as the arenas' walls are made.
inline GameObject& AddBlock(World& world, const std::string& name, glm::vec3 centre,
                            glm::vec3 size) {
    GameObject& block = world.CreateObject(name);
    block.SetLayer(kBlockLayer);
    block.GetTransform().SetPosition(centre);
    block.GetTransform().SetLocalScale(size);
    block.AddComponent<BoxCollider>();
    return block;
}

// The splash arena's layout: a 40 m floor, walls 1 m thick and 2 m high just outside its
// edges (north and south 2 m longer) and two 2 × 1 × 4 m cover blocks at x = ±6.
inline void AddSplashArena(World& world) {
    AddFloor(world, 40);
    AddBlock(world, "Wall_North", {0, 1, 20.5f}, {42, 2, 1});
    AddBlock(world, "Wall_South", {0, 1, -20.5f}, {42, 2, 1});
    AddBlock(world, "Wall_East", {20.5f, 1, 0}, {1, 2, 40});
    AddBlock(world, "Wall_West", {-20.5f, 1, 0}, {1, 2, 40});
    AddBlock(world, "Cover_West", {-6, 0.5f, 0}, {2, 1, 4});
    AddBlock(world, "Cover_East", {6, 0.5f, 0}, {2, 1, 4});
}

inline NavSurface& AddSurface(World& world) {
    return world.CreateObject("Navigation").AddComponent<NavSurface>();
}

inline NavAgent& AddAgent(World& world, glm::vec3 feet, const std::string& name = "Agent") {
    GameObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(feet);
    return o.AddComponent<NavAgent>();
}

// Horizontal area of a convex polygon loop (shoelace over x and z).
inline float FlatArea(const std::vector<glm::vec3>& loop) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::vec3& p = loop[i];
        const glm::vec3& q = loop[(i + 1) % loop.size()];
        twice += p.x * q.z - q.x * p.z;
    }
    return std::abs(twice) * 0.5f;
}

}  // namespace eng::testing
