/*
 * Picks a value at random in proportion to its weight. The pairs come from a number list or from
 * comma-separated text, and both parsers refill the same table and total, which the draw then
 * reads. GetResult joins the two steps, so its table stays in place for later draws until the next
 * parse.
 */
#include "Hotfix/GameLogic/Base/WeightedRandomMultiplier.h"

#include <charconv>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

void WeightedRandomMultiplier::Put(int value, int weight) {
    for (auto& [v, w] : table_) {
        if (v == value) {
            w = weight;
            totalWeight += weight;
            return;
        }
    }
    table_.emplace_back(value, weight);
    totalWeight += weight;
}

// Numbers alternate between value and weight: {2, 70, 3, 30} gives value 2 weight 70 and value 3
// weight 30. The old table is dropped before the count is checked, so an odd list leaves it empty
// and a following draw gives 1.
void WeightedRandomMultiplier::ParseDataList(const std::vector<int>& data) {
    table_.clear();
    totalWeight = 0;
    if (data.size() % 2 != 0) {
        eng::LogError("数据格式错误，必须是偶数个数字");
        return;
    }
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        Put(data[i], data[i + 1]);
}

void WeightedRandomMultiplier::ParseData(std::string_view text) {
    table_.clear();
    totalWeight = 0;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Empty parts are kept: an empty text yields one part and "2,70," yields three, so both fail
    // the even-count check.
    while (true) {
        std::size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() % 2 != 0) {
        eng::LogError("数据格式错误，必须是偶数个数字");
        return;
    }
    // Only spaces are trimmed, and the rest must be one whole integer: " 70 " passes, while "7x",
    // "1.5" and "+5" fail.
    auto parse = [](std::string_view s, int& out) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && p == s.data() + s.size();
    };
    // A bad pair is logged by its part positions, counted from 0, and skipped; the other pairs
    // still enter the table.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        int value = 0;
        int weight = 0;
        if (parse(parts[i], value) && parse(parts[i + 1], weight))
            Put(value, weight);
        else
            eng::LogError(fmt::format("解析数据错误，位置: {} 和 {}", i, i + 1));
    }
}

int WeightedRandomMultiplier::GetRandomMultiplier() const {
    if (table_.empty() || totalWeight == 0) {
        eng::LogError("没有可用的倍数数据");
        // The fallback of 1 leaves a multiplied amount unchanged.
        return 1;
    }
    int r = ProfileServices::RandomRange(0, totalWeight);
    int sum = 0;
    for (const auto& [value, weight] : table_) {
        // The first running sum above r wins: with weights 70 and 30, r = 69 picks the first value
        // and r = 70 the second.
        sum += weight;
        if (sum > r)
            return value;
    }
    return table_.back().first;
}

int WeightedRandomMultiplier::GetResult(const std::vector<int>& data) {
    ParseDataList(data);
    return GetRandomMultiplier();
}

int WeightedRandomMultiplier::GetResult(std::string_view text) {
    ParseData(text);
    return GetRandomMultiplier();
}

}  // namespace Marrowfen::Quillory
