#pragma once

#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"

namespace Marrowfen::Quillory {

// One controlled particle system of a scaler, with what was captured when the scaler woke.
struct ParticleControlConfig {
    eng::Ref<eng::ParticleSystem> particleSystem;
    bool controlShapeLength = false;
    bool controlSizeOverLifeZ = false;
    std::vector<eng::Keyframe> originalZCurve;
    float originalShapeLength = 0.f;
    bool captured = false;
};

// Shortens the particles of an effect by a factor: the Z size over lifetime and the shape
// length, always from the values captured at wake, so factors never accumulate.
class MultiParticleScaler : public eng::Component {
public:
    std::vector<ParticleControlConfig> particleConfigs;

    void OnWake() override;
    // Factor clamped to 0..1.
    void ScaleAllParticles(float scale);
    // The captured values back.
    void ResetAllParticles();
};

}  // namespace Marrowfen::Quillory
