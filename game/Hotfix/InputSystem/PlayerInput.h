#pragma once

namespace Marrowfen::Quillory {

// The local player's input-action wrapper, made per match and held by the match controller.
// Its action map comes with the player's input; until then it wraps nothing.
class PlayerInput {
public:
    PlayerInput() = default;
};

}  // namespace Marrowfen::Quillory
