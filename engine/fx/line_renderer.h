#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/fx/material_slot.h"

namespace eng {

// A polyline through a list of points, as data: nothing draws it headless, the windowed
// presenter draws it while the component is enabled. Scene data: "positions" (the points),
// "useWorldSpace", "startWidth", "endWidth", "color", "material" and the enabled flag.
class LineRenderer : public Component {
public:
    // Points are world positions when set, else local to the object.
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color = Color::White();
    MaterialSlot rendererMaterial{};
    std::vector<glm::vec3> positions;

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // Keeps the first points; new ones are at the origin. Negative counts give 0.
    void SetPositionCount(int count);
    // Out-of-range indices read the origin and write nothing.
    glm::vec3 GetPosition(int index) const;
    void SetPosition(int index, const glm::vec3& position);
    void SetPositions(const std::vector<glm::vec3>& points) { positions = points; }

    // The box around the points as of the last ResetBounds (empty at the origin before).
    glm::vec3 BoundsMin() const { return boundsMin_; }
    glm::vec3 BoundsMax() const { return boundsMax_; }
    // Fits the bounds to the current points (to the origin without any).
    void ResetBounds();

private:
    glm::vec3 boundsMin_{0.f};
    glm::vec3 boundsMax_{0.f};
};

}  // namespace eng
