#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"

namespace Marrowfen::Quillory {

class GuideMask;

// The overlay image's hit filter: it takes hits only outside the hole, so input inside the hole
// reaches the widgets below.
class GuideMaskRaycaster : public eng::Component, public eng::ui::HitFilter {
public:
    eng::Ref<GuideMask> guideMask;

    void OnWake() override;
    bool AcceptsHit(glm::vec2 screenPoint, eng::ui::Camera* camera) override;
};

}  // namespace Marrowfen::Quillory
