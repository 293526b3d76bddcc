/*
 * Flattens the visible mesh renderers into one entry per sub-mesh, resolving mesh, material and
 * queue on the way, and then sorts the entries into drawing order.
 */
#include "engine/fx/render_selection.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/physics/mesh.h"
#include "engine/ui/camera.h"

namespace eng {

std::vector<CameraDraw> SelectCameraDraws(const World& world, const ui::Camera& camera) {
    std::vector<CameraDraw> draws;
    for (MeshRenderer* renderer : world.FindComponents<MeshRenderer>()) {
        if (!renderer->IsActiveAndEnabled() || !camera.SeesLayer(renderer->GetObject().Layer()))
            continue;
        const auto mesh = renderer->DrawnMesh();
        if (!mesh || mesh->Positions().empty())
            continue;
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const Material* material = renderer->DrawnMaterial(s);
            const int queue =
                material != nullptr ? material->RenderQueue() : Material::kDefaultRenderQueue;
            draws.push_back({renderer, s, material, queue});
        }
    }
    // The queue outranks the renderer, so one renderer's sub-meshes can be split up. If sub-meshes
    // 0 and 1 have queues 20 and 10, and another renderer's has 15, the order is 1, the other
    // renderer's, then 0.
    std::stable_sort(draws.begin(), draws.end(), [](const CameraDraw& a, const CameraDraw& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (a.renderer != b.renderer)
            return a.renderer->CreationOrder() < b.renderer->CreationOrder();
        return a.subMesh < b.subMesh;
    });
    return draws;
}

}  // namespace eng
