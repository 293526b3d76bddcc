#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// The trial-role record (key "S_TRYUSE"); ticks are local, TodayDay is a day of the month.
class TryUseData {
public:
    int TryUseRoleId = 0;
    std::int64_t TryUseSetTimeTicks = 0;
    int TodayUsedTimes = 0;
    int TodayDay = 0;
    std::int64_t LastDismissTicks = 0;

    friend bool operator==(const TryUseData&, const TryUseData&) = default;
};

}  // namespace Marrowfen::Quillory
