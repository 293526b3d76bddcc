/*
 * Scales the Z size and shape length of configured particle systems between zero and their
 * starting values. OnWake records those values and marks each entry captured; scaling and
 * resetting skip entries without that mark. Results are computed from the recorded values, so
 * repeated calls do not compound.
 */
#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"

#include <algorithm>

namespace Marrowfen::Quillory {

void MultiParticleScaler::OnWake() {
    for (auto& config : particleConfigs) {
        eng::ParticleSystem* ps = config.particleSystem.Get();
        if (ps == nullptr)
            continue;
        if (config.controlSizeOverLifeZ) {
            auto& size = ps->sizeOverLifetime;
            size.enabled = true;
            // Separate axes let the Z curve change without touching X and Y.
            size.separateAxes = true;
            if (size.z.mode != eng::MinMaxCurveMode::Curve) {
                // A constant becomes a flat curve at that value, so scaling keeps its size.
                size.z.keys = {eng::Keyframe{0.f, size.z.constant},
                               eng::Keyframe{1.f, size.z.constant}};
                size.z.mode = eng::MinMaxCurveMode::Curve;
            }
            // Recorded after the conversion above, so the stored keys exist for constants too: a
            // constant 2 is kept as two keys of value 2.
            config.originalZCurve = size.z.keys;
        }
        if (config.controlShapeLength) {
            ps->shape.enabled = true;
            config.originalShapeLength = ps->shape.length;
        }
        config.captured = true;
    }
}

void MultiParticleScaler::ScaleAllParticles(float scale) {
    // Effects can shrink but not grow past their original size; 1.5 is treated as 1.
    scale = std::clamp(scale, 0.f, 1.f);
    for (auto& config : particleConfigs) {
        eng::ParticleSystem* ps = config.particleSystem.Get();
        if (ps == nullptr || !config.captured)
            continue;
        if (config.controlSizeOverLifeZ) {
            // Working on a copy keeps the original intact: scaling a key of 2 by 0.5 twice gives 1
            // both times, not 0.5.
            std::vector<eng::Keyframe> keys = config.originalZCurve;
            for (auto& key : keys)
                key.value *= scale;
            ps->sizeOverLifetime.z.keys = std::move(keys);
        }
        if (config.controlShapeLength)
            ps->shape.length = config.originalShapeLength * scale;
    }
}

void MultiParticleScaler::ResetAllParticles() {
    for (auto& config : particleConfigs) {
        eng::ParticleSystem* ps = config.particleSystem.Get();
        if (ps == nullptr || !config.captured)
            continue;
        // Gives the same keys as a scale of 1, without the multiplication.
        if (config.controlSizeOverLifeZ)
            ps->sizeOverLifetime.z.keys = config.originalZCurve;
        if (config.controlShapeLength)
            ps->shape.length = config.originalShapeLength;
    }
}

}  // namespace Marrowfen::Quillory
