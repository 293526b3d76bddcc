#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace Hotfix::UI {

// Turns its own element about an axis of its own space at a steady speed.
class AutoRot : public eng::Component {
public:
    float rotateSpeed = 30.f;  // degrees per second
    glm::vec3 rotateAxis{0.f, 0.f, 1.f};

    void OnFrame() override;
};

}  // namespace Hotfix::UI
