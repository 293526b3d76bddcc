#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/paint/material.h"
#include "engine/physics/mesh.h"

namespace Marrowfen::Quillory {

// The mesh drawn by a paintable surface and its material. The engine has no mesh renderer
// component yet; this keeps what painting needs of one: the mesh (sub-mesh 0 is painted) and a
// per-object copy of the shared material, made on first access.
class PaintMeshRenderer : public eng::Component {
public:
    std::shared_ptr<const eng::Mesh> mesh;
    std::shared_ptr<const eng::Material> sharedMaterial;

    eng::Material& OwnMaterial() {
        if (!ownMaterial_)
            ownMaterial_ = sharedMaterial ? std::make_shared<eng::Material>(*sharedMaterial)
                                          : std::make_shared<eng::Material>(nullptr);
        return *ownMaterial_;
    }
    bool HasOwnMaterial() const { return ownMaterial_ != nullptr; }

private:
    std::shared_ptr<eng::Material> ownMaterial_;
};

}  // namespace Marrowfen::Quillory
