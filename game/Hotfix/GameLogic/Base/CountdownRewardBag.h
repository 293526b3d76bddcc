#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowfen::Quillory {

// One timed reward box; StartTime (local ticks) is also its identity.
class CountdownRewardBagItem {
public:
    int RewardId = 0;
    int Seconds = 0;
    std::int64_t StartTime = 0;

    friend bool operator==(const CountdownRewardBagItem&, const CountdownRewardBagItem&) = default;
};

// The bag of timed reward boxes (key "S_COUNTDOWNREWARDBAG").
class CountdownRewardBag {
public:
    std::optional<std::vector<CountdownRewardBagItem>> ItemList;

    friend bool operator==(const CountdownRewardBag&, const CountdownRewardBag&) = default;
};

}  // namespace Marrowfen::Quillory
