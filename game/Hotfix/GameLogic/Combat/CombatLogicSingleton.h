#pragma once

#include <vector>

#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The match controller. Only the game-mode state of the match is here so far (2 splash,
// 5 brawl); the rest comes with combat.
class CombatLogicSingleton {
public:
    static CombatLogicSingleton& Instance() {
        static CombatLogicSingleton instance;
        return instance;
    }
    int playState = 0;

    // Builds the fighters of a match from the instances the scene switch made.
    eng::Task<> InitializeAsync(std::vector<RolePreloadData>& list, eng::CancellationToken token,
                                bool yieldBetweenPlayers) {
        (void)list;
        (void)token;
        (void)yieldBetweenPlayers;
        co_return;
    }
    // Ends the running match at once.
    void Release() {}
};

}  // namespace Marrowfen::Quillory
