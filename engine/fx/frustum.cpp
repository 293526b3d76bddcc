#include "engine/fx/frustum.h"

#include <limits>

#include "engine/physics/mesh.h"

namespace eng {

WorldBounds MeshWorldBounds(const Mesh* mesh, const glm::mat4& objectToWorld) {
    if (mesh == nullptr || mesh->Positions().empty())
        return {glm::vec3(objectToWorld[3]), glm::vec3(0.f)};
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : mesh->Positions()) {
        const glm::vec3 w(objectToWorld * glm::vec4(p, 1.f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

WorldBounds TransformBounds(const WorldBounds& local, const glm::mat4& objectToWorld) {
    const glm::vec3 center(objectToWorld * glm::vec4(local.center, 1.f));
    // Each world axis reaches as far as the absolute matrix takes the extents.
    glm::vec3 extents(0.f);
    for (int column = 0; column < 3; ++column)
        extents += glm::abs(glm::vec3(objectToWorld[column])) * local.extents[column];
    return {center, extents};
}

bool BoundsMeetFrustum(const glm::mat4& viewProjection, const WorldBounds& bounds) {
    // In clip space the volume is -w <= x, y, z <= w: the box is out when all eight corners
    // lie beyond one of those six planes (this holds for corners behind the eye as well).
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        corners[i] = viewProjection * glm::vec4(bounds.center + sign * bounds.extents, 1.f);
    }
    for (int axis = 0; axis < 3; ++axis) {
        bool allBelow = true;
        bool allAbove = true;
        for (const glm::vec4& c : corners) {
            allBelow = allBelow && c[axis] < -c.w;
            allAbove = allAbove && c[axis] > c.w;
        }
        if (allBelow || allAbove)
            return false;
    }
    return true;
}

}  // namespace eng
