#pragma once

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/paint/material.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"

namespace Marrowfen::Quillory {

// The mesh drawn by a paintable surface and its material. The engine has no mesh renderer
// component yet; this keeps what painting needs of one: the mesh (sub-mesh 0 is painted) and a
// per-object copy of the shared material, made on first access.
class PaintMeshRenderer : public eng::Component {
public:
    std::shared_ptr<const eng::Mesh> mesh;
    std::shared_ptr<const eng::Material> sharedMaterial;
    // Scene data: the mesh asset, taken when the renderer wakes.
    eng::AssetObject meshAsset;

    void OnWake() override {
        if (!mesh)
            mesh = meshAsset.As<eng::Mesh>();
    }

    eng::Material& OwnMaterial() {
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
