#pragma once

namespace Marrowfen::Quillory {

// Phase of the role-03 skill aim indicator (and of the bots' own skill aim).
enum class Role03SkillState { None = 0, Waiting = 1, Showing = 2, Casting = 3, Cding = 4 };

}  // namespace Marrowfen::Quillory
