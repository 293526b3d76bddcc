#pragma once

#include <memory>
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/fx/material_slot.h"
#include "engine/physics/mesh.h"

namespace eng {

// Draws a mesh with its materials, one per sub-mesh. The engine's one mesh renderer: nothing is
// drawn headless; the presenter reads it. Scene data: "mesh" (a mesh asset, taken when the
// renderer wakes), "materials" (the shared materials) and the component's enabled flag.
class MeshRenderer : public Component {
public:
    AssetObject meshAsset;
    std::vector<MaterialSlot> materials;

    // The renderer's own mesh, else its object's MeshFilter's; null when neither has one.
    std::shared_ptr<const Mesh> GetMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    // The first shared material (null when none); setting it drops its own copy.
    std::shared_ptr<const Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<const Material> material);
    // The renderer's own copy of the first material, made on first access (an empty material
    // when the renderer has none).
    Material& GetMaterial();
    // Own copies of every material, made on first access.
    std::vector<Material*> GetMaterials();

    // Shadow casting and receiving and how motion vectors are written: kept as data for the
    // presenter (the avatar's silhouette proxies switch all three off).
    enum class MotionVectors { Camera, Object, None };
    bool castShadows = true;
    bool receiveShadows = true;
    MotionVectors motionVectors = MotionVectors::Object;

    void OnWake() override;

    // What the presenter draws: the mesh, and the material of each sub-mesh (the last one
    // serves the sub-meshes past the list; null for none). A derived renderer that keeps its
    // mesh or material elsewhere answers from there.
    virtual std::shared_ptr<const Mesh> DrawnMesh() const { return GetMesh(); }
    virtual const Material* DrawnMaterial(int subMesh) const;

private:
    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace eng
