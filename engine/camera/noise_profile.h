#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/assets/json_text.h"

namespace eng {

// A shake's shape ("eng.NoiseProfile", a data asset: content/Bundles/Cameras/<Name>.asset.json).
// Per axis x, y, z: a position amplitude in metres, a rotation amplitude in degrees, their
// frequencies in Hz and fixed phase offsets (in noise units).
class NoiseProfile {
public:
    glm::vec3 positionAmplitude{0.f};
    glm::vec3 positionFrequency{0.f};
    glm::vec3 positionPhase{0.f};
    glm::vec3 rotationAmplitude{0.f};
    glm::vec3 rotationFrequency{0.f};
    glm::vec3 rotationPhase{0.f};
};

// The package builder's check of "eng.NoiseProfile" assets: known fields of [x, y, z] numbers,
// no negative amplitude or frequency. "" or "/fields/...: <reason>".
std::string CheckNoiseProfileFields(const OrderedJson& fields);

}  // namespace eng
