/*
 * Gathers the solid colliders of a scene into one list of world-space triangles, each flagged as
 * blocking or as walkable input. CollectSceneGeometry walks the object tree and passes boxes and
 * meshes to AddBox and AddMesh. AddBox itself ends in AddMesh, so vertices, indices and flags are
 * appended in one place and stay in step.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace eng {

// Slope plays no part in this count: a vertical wall that does not block is counted too.
int NavGeometry::WalkableTriangleCount() const {
    return static_cast<int>(std::count(blocking.begin(), blocking.end(), false));
}

void NavGeometry::AddMesh(const glm::mat4& toWorld, const std::vector<glm::vec3>& positions,
                          const std::vector<std::uint32_t>& indices, bool blocks) {
    // The indices of a mesh count from its own first vertex, so they are shifted by the vertices
    // already stored: with 8 stored, index 2 becomes 10.
    const int base = static_cast<int>(vertices.size());
    for (const glm::vec3& p : positions)
        vertices.push_back(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
    // One or two indices left over at the end are dropped: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k)
            triangles.push_back(base + static_cast<int>(indices[i + k]));
        blocking.push_back(blocks);
    }
}

void NavGeometry::AddBox(const glm::mat4& toWorld, const glm::vec3& centre, const glm::vec3& size,
                         bool blocks) {
    // A size of -2 gives the same half extent as 2. A negative half extent on one axis would
    // mirror the corners and turn the faces inward.
    const glm::vec3 h = glm::abs(size) * 0.5f;
    std::vector<glm::vec3> corners;
    // Bits 0, 1 and 2 of the corner number choose the positive side of x, y and z: corner 6 is
    // (-x, +y, +z). The face table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            centre + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    // Two triangles per face, wound so the face normal points out (y up, as the rasteriser
    // reads the top face).
    static constexpr std::uint32_t kFaces[] = {
        2, 6, 7, 2, 7, 3,  // +y
        0, 1, 5, 0, 5, 4,  // -y
        1, 3, 7, 1, 7, 5,  // +x
        0, 4, 6, 0, 6, 2,  // -x
        4, 5, 7, 4, 7, 6,  // +z
        0, 2, 3, 0, 3, 1,  // -z
    };
    AddMesh(toWorld, corners, std::vector<std::uint32_t>(std::begin(kFaces), std::end(kFaces)),
            blocks);
}

NavGeometry CollectSceneGeometry(const Scene& scene, std::uint32_t walkableMask,
                                 std::uint32_t obstacleMask) {
    NavGeometry out;
    // The lambda receives itself as `self`, since it cannot name itself to recurse.
    auto visit = [&](auto& self, const GameObject& object) -> void {
        if (!object.ActiveInHierarchy())
            return;
        const std::uint32_t bit = 1u << object.Layer();
        const bool blocks = (obstacleMask & bit) != 0;
        const bool walkable = (walkableMask & bit) != 0;
        // Only `blocks` is handed on, so a layer that is in both masks blocks.
        if (blocks || walkable) {
            const glm::mat4 m = object.GetTransform().LocalToWorldMatrix();
            for (int i = 0; i < object.ComponentCount(); ++i) {
                const auto* c = dynamic_cast<const Collider*>(object.ComponentAt(i));
                if (!c || !c->IsActiveAndEnabled() || c->IsPendingDestroy() || c->IsTrigger())
                    continue;
                if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
                    out.AddBox(m, box->Center(), box->Size(), blocks);
                } else if (const auto* mc = dynamic_cast<const MeshCollider*>(c)) {
                    const auto& mesh = mc->GetMesh();
                    if (!mesh)
                        continue;
                    // Each part appends the whole position list again, so its indices can keep
                    // counting from the mesh's first vertex.
                    for (int s = 0; s < mesh->SubMeshCount(); ++s)
                        out.AddMesh(m, mesh->Positions(), mesh->SubMesh(s), blocks);
                }
            }
        }
        for (const Transform* child : object.GetTransform().Children())
            self(self, child->GetObject());
    };
    for (const GameObject* root : scene.Roots())
        visit(visit, *root);
    return out;
}

}  // namespace eng
