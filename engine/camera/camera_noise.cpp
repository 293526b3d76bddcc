/*
 * Computes camera shake offsets from a noise profile, the component's gains and its running noise
 * time.
 */
#include "engine/camera/camera_noise.h"

#include "engine/camera/gradient_noise.h"

namespace eng {

void CameraNoise::SetProfile(std::shared_ptr<const NoiseProfile> noiseProfile) {
    // Starts from an empty handle, so passing null clears the profile.
    profile = AssetObject();
    if (noiseProfile) {
        profile.value = noiseProfile;
        profile.type = &typeid(NoiseProfile);
        profile.kind = "data";
    }
}

CameraNoise::Offsets CameraNoise::Current() const {
    Offsets out;
    const auto shape = Profile();
    if (!shape || amplitudeGain == 0.f)
        return out;
    // Each axis has its own amplitude, frequency and phase; a gain of 2, an amplitude of 0.1 and
    // noise of 0.5 give 0.1.
    for (int axis = 0; axis < 3; ++axis) {
        out.position[axis] =
            amplitudeGain * shape->positionAmplitude[axis] *
            GradientNoise(time_ * shape->positionFrequency[axis] + shape->positionPhase[axis]);
        out.rotation[axis] =
            amplitudeGain * shape->rotationAmplitude[axis] *
            GradientNoise(time_ * shape->rotationFrequency[axis] + shape->rotationPhase[axis]);
    }
    return out;
}

}  // namespace eng
