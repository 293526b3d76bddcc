#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

namespace Marrowfen::Quillory::CombatMath {

// Directions this short count as none.
inline constexpr float kNormaliseMinLength = 0.00001f;

inline glm::vec3 NormalisedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return length <= kNormaliseMinLength ? glm::vec3(0.f) : v / length;
}

// The rotation whose forward (+z) is `forward`, its up leaning toward world up. A forward
// parallel to world up keeps that forward (its right is then world +x), as the fighters' facing
// does.
inline glm::quat LookRotation(glm::vec3 forward) {
    const glm::vec3 up(0.f, 1.f, 0.f);
    forward = glm::normalize(forward);
    glm::vec3 right = glm::cross(up, forward);
    if (glm::length2(right) < 1e-12f)
        right = glm::vec3(1.f, 0.f, 0.f);
    right = glm::normalize(right);
    const glm::vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

}  // namespace Marrowfen::Quillory::CombatMath
