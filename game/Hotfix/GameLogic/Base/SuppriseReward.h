#pragma once

#include <cstdint>

namespace Marrowfen::Quillory {

// The surprise-reward record: Date is the local ticks of the sign day's midnight.
class SuppriseReward {
public:
    std::int64_t Date = 0;
    int UsedTimes = 0;

    friend bool operator==(const SuppriseReward&, const SuppriseReward&) = default;
};

}  // namespace Marrowfen::Quillory
