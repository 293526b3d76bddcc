#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// The steps of the beginner match.
enum class GuideState : std::int32_t {
    None = 0,
    Move = 1,
    Shot = 2,
    ShotFinish = 3,
    Dive = 4,
    DiveFinish = 5,
    Skill = 6,
    SkillFinish = 7,
};

}  // namespace Marrowfen::Quillory
