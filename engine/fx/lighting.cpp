#include "engine/fx/lighting.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace eng {

float ActiveSceneAmbientIntensity() {
    Engine* e = Engine::Current();
    return e ? e->World().ActiveScene().ambientIntensity : 1.f;
}

void SetActiveSceneAmbientIntensity(float intensity) {
    if (Engine* e = Engine::Current())
        e->World().ActiveScene().ambientIntensity = intensity;
}

void SkinnedMesh::BakeMesh(Mesh& out, bool useScale) const {
    // Edits in place, so `out` keeps its name and its version only rises: caches keyed by the
    // mesh see every bake.
    out.ClearSubMeshes();
    if (!mesh) {
        out.SetPositions({});
        out.SetUv0({});
        return;
    }
    std::vector<glm::vec3> positions = mesh->Positions();
    if (useScale) {
        const glm::vec3 scale = GetTransform().LocalScale();
        for (glm::vec3& p : positions)
            p *= scale;
    }
    out.SetPositions(std::move(positions));
    out.SetUv0(mesh->Uv0());
    for (int s = 0; s < mesh->SubMeshCount(); ++s)
        out.AddSubMesh(mesh->SubMesh(s), mesh->IndexBits(s));
}

}  // namespace eng
