#pragma once

#include <optional>
#include <vector>

namespace Marrowfen::Quillory {

// One attached buff. Attaching the same buff twice gives two independent records.
struct CombatBuffInfo {
    // Player id of the fighter that attached it (the attacker of an instant hp change).
    int AtkerId = 0;
    int BuffId = 0;
    // Seconds: the remaining delay while waiting, the remaining duration while running.
    float LeftTime = 0.f;
    // Ids of its looping effects; absent until the first one shows.
    std::optional<std::vector<int>> LoopEffectGuids;
};

}  // namespace Marrowfen::Quillory
