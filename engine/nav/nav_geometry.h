#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Scene;

// World-space triangles a navigation mesh is built from: walkable input and blocking input.
struct NavGeometry {
    std::vector<glm::vec3> vertices;
    // Three vertex indices per triangle.
    std::vector<int> triangles;
    // One flag per triangle: true where the triangle blocks (rasterised unwalkable).
    std::vector<bool> blocking;

    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int WalkableTriangleCount() const;
    // Appends the triangles of a mesh under a matrix.
    void AddMesh(const glm::mat4& toWorld, const std::vector<glm::vec3>& positions,
                 const std::vector<std::uint32_t>& indices, bool blocks);
    // Appends the 12 triangles of a box given by its centre and size under a matrix.
    void AddBox(const glm::mat4& toWorld, const glm::vec3& centre, const glm::vec3& size,
                bool blocks);
};

// The boxes and triangle meshes of a scene's enabled, solid colliders on the objects active in
// the hierarchy, in tree order: colliders on an obstacle layer block, those on a walkable layer
// are walkable input, all others (and spheres and capsules) are left out.
NavGeometry CollectSceneGeometry(const Scene& scene, std::uint32_t walkableMask,
                                 std::uint32_t obstacleMask);

}  // namespace eng
