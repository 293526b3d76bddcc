#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// Which state model a model is.
enum class EModelType : std::int32_t {
    None = 0,
    Born = 1,
    Idle = 2,
    Move = 3,
    Shot = 4,
    Dive = 5,
    Skill = 6,
    Bepushed = 7,
    Push = 8,
    Dead = 9,
};

// A model's life: never started, preparing, running, ended (it may start again).
enum class EModelState : std::int32_t { None = 0, Prepare = 1, Running = 2, Disable = 3 };

// A model's wish for the next frame.
enum class EModelStateChangeType : std::int32_t { None = 0, Prepare = 1, Start = 2, Finish = 3 };

// How a running model lets others start.
enum class EBlendType : std::int32_t { Disabled = 0, Container = 1, Blend = 2 };

}  // namespace Marrowfen::Quillory
