#pragma once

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
};

}  // namespace Marrowfen::Quillory
