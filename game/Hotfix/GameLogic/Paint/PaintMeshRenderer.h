#pragma once

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"

namespace Marrowfen::Quillory {

// The engine's mesh renderer on a paintable surface: painting reads the mesh (sub-mesh 0 is
// painted) and writes a per-object copy of the shared material, made on first access; the
// presenter draws both. Scene data: "mesh" (the mesh asset) and "materials" (the first is the
// shared material), taken when the renderer wakes.
class PaintMeshRenderer : public eng::MeshRenderer {
public:
    std::shared_ptr<const eng::Mesh> mesh;
    std::shared_ptr<const eng::Material> sharedMaterial;

    void OnWake() override {
        if (!mesh)
            mesh = meshAsset.As<eng::Mesh>();
        if (!sharedMaterial)
            sharedMaterial = SharedMaterial();
    }

    std::shared_ptr<const eng::Mesh> DrawnMesh() const override { return mesh ? mesh : GetMesh(); }
    const eng::Material* DrawnMaterial(int) const override {
        return ownMaterial_ ? ownMaterial_.get() : sharedMaterial.get();
    }

    eng::Material& OwnMaterial() {
        // The scene's material counts even before the renderer woke.
        if (!sharedMaterial)
            sharedMaterial = SharedMaterial();
        if (!ownMaterial_)
            ownMaterial_ = sharedMaterial ? std::make_shared<eng::Material>(*sharedMaterial)
                                          : std::make_shared<eng::Material>(nullptr);
        return *ownMaterial_;
    }
    bool HasOwnMaterial() const { return ownMaterial_ != nullptr; }

    // World box of the mesh's vertices under the object's transform (zero size without a mesh).
    eng::WorldBounds Bounds() const {
        const glm::mat4 m = GetTransform().LocalToWorldMatrix();
        if (!mesh || mesh->Positions().empty())
            return {glm::vec3(m[3]), glm::vec3(0.0f)};
        glm::vec3 lo(std::numeric_limits<float>::max());
        glm::vec3 hi(std::numeric_limits<float>::lowest());
        for (const glm::vec3& p : mesh->Positions()) {
            const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }

private:
    std::shared_ptr<eng::Material> ownMaterial_;
};

}  // namespace Marrowfen::Quillory
