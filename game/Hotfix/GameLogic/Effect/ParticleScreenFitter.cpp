/*
 * Places a particle system in the middle of a viewport rectangle and sizes its emitter so that it
 * reaches the rectangle's corners. It fits once at start and then again through a listener on the
 * resolution monitor, which is taken off when the component is destroyed.
 */
#include "Hotfix/GameLogic/Effect/ParticleScreenFitter.h"

#include <algorithm>

#include "Hotfix/GameLogic/Effect/ScreenResolutionMonitor.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

void ParticleScreenFitter::OnFirstFrame() {
    if (!targetCamera)
        targetCamera = eng::ui::Camera::Main();
    mParticleSystem = GetObject().GetComponent<eng::ParticleSystem>();
    // The monitor reports only changes, so the first fit is made here, after the camera and
    // particle system have been looked up.
    FitToScreen();
    if (ScreenResolutionMonitor::Instance != nullptr) {
        ScreenResolutionMonitor::Instance->AddResolutionChanged(this,
                                                                [this] { OnResolutionChanged(); });
        listening_ = true;
    }
}

void ParticleScreenFitter::OnDestroyed() {
    // The listener captures this, so it must not outlive the component. The monitor may already be
    // gone, hence the second check.
    if (listening_ && ScreenResolutionMonitor::Instance != nullptr)
        ScreenResolutionMonitor::Instance->RemoveResolutionChanged(this);
    listening_ = false;
}

void ParticleScreenFitter::FitToScreen() {
    eng::ui::Camera* camera = targetCamera.Get();
    if (camera == nullptr)
        return;
    const glm::vec3 a = camera->ViewportToWorldPoint(glm::vec3(viewportMin, distanceFromCamera));
    const glm::vec3 b = camera->ViewportToWorldPoint(glm::vec3(viewportMax, distanceFromCamera));
    GetTransform().SetPosition((a + b) * 0.5f);
    if (mParticleSystem == nullptr)
        return;
    mParticleSystem->shape.type = eng::ParticleShapeType::Sphere;
    // Half the diagonal is the smallest radius that reaches both corners: a rectangle of 16 by 9
    // units gives about 9.18.
    mParticleSystem->shape.radius = glm::distance(a, b) * 0.5f;
    const glm::ivec2 screen = eng::ui::ScreenSize();
    // Particles start at one percent of the longer screen side, such as 19.2 for 1920 by 1080.
    mParticleSystem->main.startSize = static_cast<float>(std::max(screen.x, screen.y)) * 0.01f;
}

}  // namespace Marrowfen::Quillory
