#pragma once

#include "Hotfix/GameLogic/Combat/System/InputControllerRef.h"

namespace Marrowfen::Quillory {

class PlayerView;

// Something outside the match that drives some of its seats (the headless match harness). The
// match controller looks for one in the engine's service slot when it gives each seat its
// controller, and clears the slot when the match is released.
class MatchInputSource {
public:
    virtual ~MatchInputSource() = default;

    // The controller for the seat, or none to leave the seat to the match's own controller.
    // `view` is the seat's view (its object carries the fighter's mover and agent).
    virtual InputControllerRef ControllerFor(int playerId, bool isLocalPlayer,
                                             PlayerView& view) = 0;
};

}  // namespace Marrowfen::Quillory
