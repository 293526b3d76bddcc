#pragma once
// Meshes the window tests draw.

#include <cmath>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/mesh.h"

namespace window_meshes {

// A unit cube with four vertices of its own per face, so every face has flat normals.
inline std::shared_ptr<eng::Mesh> Cube() {
    auto mesh = std::make_shared<eng::Mesh>("cube");
    std::vector<glm::vec3> p;
    std::vector<std::uint32_t> idx;
    const glm::vec3 normals[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 b = glm::cross(n, a);
        const auto base = static_cast<std::uint32_t>(p.size());
        for (const glm::vec2 c :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
            p.push_back(0.5f * (n + c.x * a + c.y * b));
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetPositions(std::move(p));
    mesh->AddSubMesh(std::move(idx));
    return mesh;
}

// A 1 x 1 square in the plane y = 0, facing up.
inline std::shared_ptr<eng::Mesh> Square() {
    auto mesh = std::make_shared<eng::Mesh>("square");
    mesh->SetPositions({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
    mesh->SetUv0({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh->AddSubMesh({0, 2, 1, 0, 3, 2});
    return mesh;
}

}  // namespace window_meshes
