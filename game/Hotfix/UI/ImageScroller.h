#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class RawImage;
}

namespace Hotfix::UI {

// Moves a raw image's texture rectangle steadily, without wrapping, while the image shows a
// texture; its own raw image when none is set.
class ImageScroller : public eng::Component {
public:
    eng::Ref<eng::ui::RawImage> targetImage;
    glm::vec2 scrollSpeed{0.f};
    glm::vec2 currentOffset{0.f};

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace Hotfix::UI
