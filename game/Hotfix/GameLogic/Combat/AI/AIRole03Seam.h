#pragma once

#include <cstdint>

#include <glm/glm.hpp>

// What the bots' role-03 indicator needs of the player's skills and input, until those land.
namespace Marrowfen::Quillory::AIRole03Seam {

// The role-03 skill's phases.
enum class Role03SkillState : std::int32_t {
    None = 0,
    Waiting = 1,
    Showing = 2,
    Casting = 3,
    Cding = 4
};

// The local player's skill stick (the "Player" map's "SkillJoyStick"); (0, 0) while no input
// map reads it.
inline glm::vec2 LocalSkillStick() {
    return glm::vec2(0.f);
}

}  // namespace Marrowfen::Quillory::AIRole03Seam
