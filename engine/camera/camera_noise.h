#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/camera/noise_profile.h"
#include "engine/core/component.h"

namespace eng {

// The Perlin-noise stage of a follow camera ("eng.CameraNoise", on the camera's object, found
// by type; it may be added at run time). Game code reads and writes the two gains each frame.
// Noise time advances by the scaled frame delta × frequencyGain while the camera is computed;
// each channel's offset is amplitudeGain × amplitude × n(time × frequency + phase), n the engine's
// gradient noise. Gains of 0 give no offset. No random draws: shaking never changes a match.
class CameraNoise : public Component {
public:
    // Scene data: "profile": {"asset": name}, an eng.NoiseProfile.
    AssetObject profile;
    float amplitudeGain = 1.f;
    float frequencyGain = 1.f;

    // Null when `profile` holds none (then there is no offset).
    std::shared_ptr<const NoiseProfile> Profile() const { return profile.As<NoiseProfile>(); }
    void SetProfile(std::shared_ptr<const NoiseProfile> noiseProfile);

    double NoiseTime() const { return time_; }
    void Advance(double scaledDelta) { time_ += scaledDelta * static_cast<double>(frequencyGain); }

    // Position offsets in metres along the camera's own axes, rotation offsets in degrees
    // (applied after the camera's rotation, in the transform's Euler order).
    struct Offsets {
        glm::vec3 position{0.f};
        glm::vec3 rotation{0.f};
    };
    Offsets Current() const;

private:
    double time_ = 0.0;
};

}  // namespace eng
