#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

// Spreads a particle system over a rectangle of the camera's view, refitted on every screen
// size change the monitor reports.
class ParticleScreenFitter : public eng::Component {
public:
    eng::Ref<eng::ui::Camera> targetCamera;
    glm::vec2 viewportMin{0.f, 0.f};
    glm::vec2 viewportMax{1.f, 1.f};
    float distanceFromCamera = 10.f;

    eng::ParticleSystem* mParticleSystem = nullptr;

    void OnFirstFrame() override;
    void OnDestroyed() override;
    void FitToScreen();
    void OnResolutionChanged() { FitToScreen(); }

private:
    bool listening_ = false;
};

}  // namespace Marrowfen::Quillory
