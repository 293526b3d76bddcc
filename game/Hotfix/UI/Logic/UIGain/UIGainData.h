#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Hotfix::UI {

// Open parameter of the item-gain pop-up: inRewards (item id, count) pages, or the single
// MItemId/MItemNum when the list is empty.
class UIGainData {
public:
    UIGainData() = default;
    std::vector<std::pair<int, int>> inRewards;
    int MItemId = 0;
    int MItemNum = 0;
    bool IsAgain = false;
    bool IsGacha = false;
    std::function<void()> Callback;
};

}  // namespace Hotfix::UI
