#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace Marrowfen::Quillory {

class CharacterSystem;

// A pickup lying in the brawl arena. Its flight and pick-up come with the brawl world; until
// then it records the flights it was asked for.
class CombatDropItem : public eng::Component {
public:
    struct FlyRequest {
        std::weak_ptr<CharacterSystem> target;
        float flyTime = 0.f;
        float scale = 0.f;
    };

    // Starts the flight to the fighter (seconds, final scale).
    void FlyToCharacter(const std::shared_ptr<CharacterSystem>& inTargetPlayer, float inFlyTime,
                        float inScale) {
        FlyRequests.push_back({inTargetPlayer, inFlyTime, inScale});
    }

    // Set once picked up or flying to a fighter.
    bool MIsPicked = false;

    std::vector<FlyRequest> FlyRequests;
};

}  // namespace Marrowfen::Quillory
