/*
 * Declares the settings and run state of a replayable explosion; the duration, curves, radius
 * limit and flow intensity are read during each running frame, while flowSpeed is applied only at
 * a reset.
 */
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/anim/curve.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// An exploding liquid column: idle until TriggerExplosion, then widens, dissolves and
// deactivates its object when the explosion ends.
class LiquidColumnController : public eng::Component {
public:
    float explosionDuration = 1.5f;
    float maxRadiusScale = 3.f;
    eng::AnimationCurve radiusCurve = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    eng::AnimationCurve dissolveCurve = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    float flowSpeed = 1.5f;
    float flowIntensity = 0.2f;
    eng::Ref<eng::ParticleSystem> explosionParticles;
    eng::Ref<eng::ParticleSystem> splashParticles;

    // Borrowed from the object's renderer, not owned. It stays null when there is no renderer, and
    // the timer and particles still run.
    eng::Material* material = nullptr;
    float timer = 0.f;
    bool isExploding = false;
    // Captured on the first frame and written back by each reset.
    glm::vec3 originalScale{1.f};

    static int RadiusScale();
    static int DissolveAmount();
    static int FlowSpeed();
    static int FlowIntensity();

    void OnFirstFrame() override;
    void OnFrame() override;
    void TriggerExplosion();
    void ResetEffect();
};

}  // namespace Marrowfen::Quillory
