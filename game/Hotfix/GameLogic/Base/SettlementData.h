#pragma once

#include <string>

namespace Marrowfen::Quillory {

// The outcome of a match as the profile computes it; combat fills TrophyNum and BrawlRank.
class SettlementData {
public:
    bool IsWin = false;
    bool IsFirst = false;
    int ItemId = 0;
    std::string ItemIcon;
    int ItemNum = 0;
    int TrophyNum = 0;
    int BrawlRank = 0;
    int LookAdResult = 0;
};

}  // namespace Marrowfen::Quillory
