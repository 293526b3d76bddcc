#pragma once

#include <optional>
#include <vector>

#include "Hotfix/GameLogic/Base/SignDateData.h"

namespace Marrowfen::Quillory {

// The monthly track (key "S_DAILYSIGN"), one entry per day of Year-Month.
class DailySignData {
public:
    int AccumulatedDays = 0;
    int Year = 0;
    int Month = 0;
    std::optional<std::vector<SignDateData>> DataList;

    friend bool operator==(const DailySignData&, const DailySignData&) = default;
};

}  // namespace Marrowfen::Quillory
