#pragma once

namespace Marrowfen::Quillory {

// State of an aim indicator.
enum class AimState : int {
    None = 0,
    Showing = 1,
    // Cooling down after a shot.
    CDing = 2,
    // The cooldown has just ended.
    Disappearing = 3,
};

}  // namespace Marrowfen::Quillory
