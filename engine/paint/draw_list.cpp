/*
 * Records renderer draws and tells projected lists apart by scanning their commands: one
 * SetViewProjectionCmd anywhere, even after the draws, makes the whole list projected.
 */
#include "engine/paint/draw_list.h"

#include <algorithm>

#include "engine/fx/mesh_renderer.h"

namespace eng {

void DrawList::DrawRenderer(MeshRenderer& renderer, std::shared_ptr<Material> material,
                            int subMesh) {
    commands_.push_back(DrawRendererCmd{Ref<MeshRenderer>(renderer), std::move(material), subMesh});
}

bool DrawList::IsProjected() const {
    return std::any_of(commands_.begin(), commands_.end(), [](const Command& c) {
        return std::holds_alternative<SetViewProjectionCmd>(c);
    });
}

}  // namespace eng
