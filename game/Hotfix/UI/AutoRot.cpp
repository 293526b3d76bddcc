/*
 * Multiplies a small turn onto the element's local rotation each frame, scaled by frame time so
 * the speed does not depend on the frame rate.
 */
#include "Hotfix/UI/AutoRot.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace Hotfix::UI {

void AutoRot::OnFrame() {
    // A zero axis has no direction, and normalizing it would put NaN into the rotation.
    if (glm::length(rotateAxis) <= 0.f)
        return;
    const float degrees =
        rotateSpeed * static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    eng::Transform& t = GetObject().GetTransform();
    t.SetLocalRotation(t.LocalRotation() *
                       glm::angleAxis(glm::radians(degrees), glm::normalize(rotateAxis)));
}

}  // namespace Hotfix::UI
