#pragma once

#include <optional>

#include <glm/glm.hpp>

namespace eng {
class Collider;
class Component;
}  // namespace eng

namespace Marrowfen::Quillory {

// Where a fighter's paint trigger touches a paint surface: the surface's id and the point of
// the other collider's bounds closest to the agent. None unless the other collider's object is
// on the paintable layer and carries a Paintable.
struct PaintContact {
    int paintId = 0;
    glm::vec3 point{0.f};
};
std::optional<PaintContact> FindPaintContact(const eng::Component& agent, eng::Collider& other);

}  // namespace Marrowfen::Quillory
