/*
 * Decides whether a collider that met a trigger belongs to a paint surface and, if it does, hands
 * back the paint id and the contact point; both paint trigger agents filter their contacts through
 * it and ignore an empty result.
 */
#include "Hotfix/GameLogic/Combat/View/PaintTriggerContact.h"

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

std::optional<PaintContact> FindPaintContact(const eng::Component& agent, eng::Collider& other) {
    const glm::vec3 point = other.ClosestPointOnBounds(agent.GetTransform().Position());
    eng::GameObject& object = other.GetObject();
    if (object.Layer() != StaticValue::LAYER_PAINTABLE)
        return std::nullopt;
    const Paintable* surface = object.GetComponent<Paintable>();
    if (surface == nullptr)
        return std::nullopt;
    return PaintContact{surface->PaintId, point};
}

}  // namespace Marrowfen::Quillory
