/*
 * Answers what a renderer draws: which mesh, and which material for a sub-mesh. Its own mesh wins
 * over the MeshFilter's, and setting or requesting the first material adds an empty slot if the
 * list has none. Waking takes the mesh from the asset unless one is already set.
 */
#include "engine/fx/mesh_renderer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/object.h"
#include "engine/fx/mesh_filter.h"
#include "engine/log/log.h"

namespace eng {

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    if (mesh_)
        return mesh_;
    const auto* filter = GetObject().GetComponent<MeshFilter>();
    return filter != nullptr ? filter->mesh : nullptr;
}

std::shared_ptr<const Material> MeshRenderer::SharedMaterial() const {
    return materials.empty() ? nullptr : materials.front().Shared();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<const Material> material) {
    if (materials.empty())
        materials.emplace_back();
    materials.front().SetShared(std::move(material));
}

Material& MeshRenderer::GetMaterial() {
    if (materials.empty())
        materials.emplace_back();
    return materials.front().Own();
}

std::vector<Material*> MeshRenderer::GetMaterials() {
    std::vector<Material*> out;
    out.reserve(materials.size());
    for (auto& slot : materials)
        out.push_back(&slot.Own());
    return out;
}

const Material* MeshRenderer::DrawnMaterial(int subMesh) const {
    if (materials.empty())
        return nullptr;
    // Clamps at both ends: with two materials, sub-mesh 5 gets index 1 and -1 gets 0. The empty
    // check above keeps size() - 1 from wrapping round.
    const auto index =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(subMesh, 0)), materials.size() - 1);
    return materials[index].Current();
}

void MeshRenderer::OnWake() {
    if (mesh_ || !meshAsset.value)
        return;
    mesh_ = meshAsset.As<Mesh>();
    if (!mesh_)
        LogError(fmt::format("mesh renderer on {}: its mesh asset is a {}, not a mesh",
                             GetObject().Name(), meshAsset.kind));
}

}  // namespace eng
