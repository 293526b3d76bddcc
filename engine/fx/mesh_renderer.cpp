#include "engine/fx/mesh_renderer.h"

#include <fmt/format.h>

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

void MeshRenderer::OnWake() {
    if (mesh_ || !meshAsset.value)
        return;
    mesh_ = meshAsset.As<Mesh>();
    if (!mesh_)
        LogError(fmt::format("mesh renderer on {}: its mesh asset is a {}, not a mesh",
                             GetObject().Name(), meshAsset.kind));
}

}  // namespace eng
