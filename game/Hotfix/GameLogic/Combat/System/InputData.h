#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace Marrowfen::Quillory {

// One frame of a fighter's input, produced by its controller. Ground directions have x = world x
// and y = world z.
struct InputData {
    glm::vec2 MoveJoy{0.f};
    glm::vec2 ShotJoy{0.f};
    // Its length (up to 1) is the aim distance fraction of skills that use one.
    glm::vec2 SkillJoy{0.f};
    // A bot's navigation target; zero means none.
    glm::vec3 AIMoveTarget{0.f};
    // Operation events of the frame: bit n (StaticValue's NewOptMask* numbers) is 1 << n.
    std::int32_t NewOptMask = 0;
    // Compass bearing of the skill aim in whole degrees (0 = world +z, 90 = world +x).
    float SkillAngle = 0.f;

    // Whether the mask holds bit number `bit`.
    bool HasOpt(int bit) const { return (NewOptMask & (std::int32_t{1} << bit)) != 0; }

    friend bool operator==(const InputData&, const InputData&) = default;
};

}  // namespace Marrowfen::Quillory
