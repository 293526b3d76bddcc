#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Marrowfen::Quillory {

// A weighted pick of a whole value among (value, weight) pairs, walked in first-entered order.
class WeightedRandomMultiplier {
public:
    WeightedRandomMultiplier() = default;
    explicit WeightedRandomMultiplier(const std::vector<int>& data) { ParseDataList(data); }
    explicit WeightedRandomMultiplier(std::string_view text) { ParseData(text); }

    void ParseDataList(const std::vector<int>& data);
    void ParseData(std::string_view text);
    // 1 (with an error log) for an empty table or zero total.
    int GetRandomMultiplier() const;
    int GetResult(const std::vector<int>& data);
    int GetResult(std::string_view text);
    int GetNext() const { return GetRandomMultiplier(); }

    int TotalWeight() const { return totalWeight; }
    const std::vector<std::pair<int, int>>& Table() const { return table_; }

private:
    void Put(int value, int weight);

    std::vector<std::pair<int, int>> table_;
    int totalWeight = 0;
};

}  // namespace Marrowfen::Quillory
