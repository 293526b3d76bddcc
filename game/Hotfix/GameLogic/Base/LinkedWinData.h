#pragma once

namespace Marrowfen::Quillory {

// The day's wins (key "S_LINKEDWIN"); SavedDate is the day of the month.
class LinkedWinData {
public:
    int SavedDate = 0;
    int WinTimes = 0;
    int FetchMaskData = 0;

    friend bool operator==(const LinkedWinData&, const LinkedWinData&) = default;
};

}  // namespace Marrowfen::Quillory
