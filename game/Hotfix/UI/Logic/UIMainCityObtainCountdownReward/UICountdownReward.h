#pragma once

#include <functional>
#include <optional>

#include "Hotfix/GameLogic/Base/CountdownRewardBag.h"

namespace Hotfix::UI {

// Open parameter of the countdown pop-up: a copy of the box to show, the linked-win count (1, 3
// or 5) whose reward it is, and what runs after its rewards were taken, before the box leaves
// the bag (empty for nothing).
class UICountdownReward {
public:
    std::optional<Marrowfen::Quillory::CountdownRewardBagItem> CountdownItem;
    int Idx = 0;
    std::function<void()> Callback;
};

}  // namespace Hotfix::UI
