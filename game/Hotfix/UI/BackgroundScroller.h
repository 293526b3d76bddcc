#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Graphic;
class UiMaterial;
}  // namespace eng::ui

namespace Hotfix::UI {

// Scrolls its own image's texture through a material copy of its own (so images sharing the
// material stay still); the copy goes with the component.
class BackgroundScroller : public eng::Component {
public:
    glm::vec2 scrollSpeed{50.f, 0.f};
    bool loopScroll = true;
    glm::vec2 offset{0.f};

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The private copy (null before wake or without an image).
    const std::shared_ptr<eng::ui::UiMaterial>& Material() const { return copy_; }

private:
    eng::Ref<eng::ui::Graphic> image_;
    std::shared_ptr<eng::ui::UiMaterial> original_;
    std::shared_ptr<eng::ui::UiMaterial> copy_;
};

}  // namespace Hotfix::UI
