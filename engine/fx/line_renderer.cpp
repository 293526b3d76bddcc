/*
 * Edits a polyline's points with checked indices and fits a box to them on request; moving points
 * leaves the stored box unchanged until ResetBounds runs again.
 */
#include "engine/fx/line_renderer.h"

#include <algorithm>

namespace eng {

void LineRenderer::SetPositionCount(int count) {
    positions.resize(static_cast<std::size_t>(std::max(count, 0)), glm::vec3(0.f));
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount())
        return glm::vec3(0.f);
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
    if (index >= 0 && index < PositionCount())
        positions[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::ResetBounds() {
    boundsMin_ = boundsMax_ = glm::vec3(0.f);
    if (positions.empty())
        return;
    // Starting at a point rather than the origin keeps the box tight: x values 3 and 5 give 3 to
    // 5, not 0 to 5.
    boundsMin_ = boundsMax_ = positions.front();
    for (const glm::vec3& p : positions) {
        boundsMin_ = glm::min(boundsMin_, p);
        boundsMax_ = glm::max(boundsMax_, p);
    }
}

}  // namespace eng
