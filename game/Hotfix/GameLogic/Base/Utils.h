#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Marrowfen::Quillory {

// Shared static operations of the game.
class Utils {
public:
    // One weighted entry: holds a draw w when StartWeight <= w < EndWeight.
    struct WeightedData {
        WeightedData(int id, int weight, int start)
            : Id(id), StartWeight(start), EndWeight(start + weight) {}
        int Id;
        int StartWeight;
        int EndWeight;
        bool IsInThisWeight(int w) const { return StartWeight <= w && w < EndWeight; }
    };

    // A weighted pick among (id, weight) pairs; -1 for an empty list or a zero total.
    static int GetWeightId(const std::vector<std::pair<int, int>>& pairs);
    // True when a draw in [0, 10000) is below the rate.
    static bool IsInRate(int rate);
    // 999 → "999", 1000 → "1K", 1999 → "1.9K", -2500 → "-2.5K".
    static std::string FormatNumber(int n);
    // "HH:mm:ss" with hours not wrapped; negative seconds warn and give "00:00:00".
    static std::string FormatSecondsToHMS(int seconds);
    // Seconds left until 23:59:59.999 today, rounded up, never below 0.
    static int GetRemainingSecondsOfToday();
    // Sends the hub avatar's scale message for 0; other ids are looked up and send nothing.
    static void ScaleRoleSkinAvatar(int configId);
};

}  // namespace Marrowfen::Quillory
