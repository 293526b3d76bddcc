#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// The two floating sticks that register with the match controller.
enum class JoyType : std::int32_t { Move = 0, Shot = 1 };

}  // namespace Marrowfen::Quillory
