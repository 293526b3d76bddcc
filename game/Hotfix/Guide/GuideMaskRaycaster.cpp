/*
 * Forwards the image's hit tests to the GuideMask that OnWake looks up on the same object.
 */
#include "Hotfix/Guide/GuideMaskRaycaster.h"

#include "Hotfix/Guide/GuideMask.h"
#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void GuideMaskRaycaster::OnWake() {
    guideMask = eng::Ref<GuideMask>(GetObject().GetComponent<GuideMask>());
}

bool GuideMaskRaycaster::AcceptsHit(glm::vec2 screenPoint, eng::ui::Camera* camera) {
    GuideMask* mask = guideMask.Get();
    // Without a mask each hit is accepted, as if there were no hole.
    return mask == nullptr || mask->IsRaycastLocationValid(screenPoint, camera);
}

}  // namespace Marrowfen::Quillory
