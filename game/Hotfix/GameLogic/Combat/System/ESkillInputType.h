#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// Phase of a controller's skill input, shared by the player's and the bots' controllers.
enum class ESkillInputType : std::int32_t { None = 0, Prepare = 1, Start = 2, Casting = 3 };

}  // namespace Marrowfen::Quillory
