#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Hotfix/GameLogic/Base/SignDateData.h"

namespace Marrowfen::Quillory {

// The seven-day track (key "S_SEVENSIGN"); FirstSignDate 0 = not started.
class SevenSignData {
public:
    std::int64_t FirstSignDate = 0;
    std::optional<std::vector<SignDateData>> DataList;

    friend bool operator==(const SevenSignData&, const SevenSignData&) = default;
};

}  // namespace Marrowfen::Quillory
