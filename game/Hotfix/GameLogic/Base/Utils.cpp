/*
 * Provides stateless helpers for random picks, number and time texts, and an avatar message. Draws
 * and the current time come from ProfileServices, so the results follow that source. Nothing is
 * kept between calls.
 */
#include "Hotfix/GameLogic/Base/Utils.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"

namespace Marrowfen::Quillory {

int Utils::GetWeightId(const std::vector<std::pair<int, int>>& pairs) {
    std::vector<WeightedData> entries;
    int total = 0;
    for (const auto& [id, weight] : pairs) {
        // Each range starts where the previous one ended: weights 30 and 70 give [0, 30) and [30,
        // 100), so a draw of 30 picks the second id. A zero weight gives an empty range that no
        // draw hits.
        entries.emplace_back(id, weight, total);
        total += weight;
    }
    if (entries.empty() || total <= 0)
        return -1;
    int r = ProfileServices::RandomRange(0, total);
    for (const auto& e : entries)
        if (e.IsInThisWeight(r))
            return e.Id;
    return -1;
}

bool Utils::IsInRate(int rate) {
    return ProfileServices::RandomRange(0, 10000) < rate;
}

std::string Utils::FormatNumber(int n) {
    if (n == 0)
        return "0";
    // Exact decimal arithmetic: the magnitude in thousandths of the current suffix unit.
    std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;
    // The magnitude was widened to 64 bits before negation, so the smallest int does not overflow.
    if (m < 1000)
        return fmt::format("{}{}", n < 0 ? "-" : "", m);
    static const char* kSuffixes[] = {"K", "M", "G", "T", "P", "E"};
    std::int64_t unit = 1000;
    int s = 0;
    // 999999 stays in K because 999999 / 1000 is 999, while 1000000 moves on to M.
    while (s < 5 && m / unit >= 1000) {
        unit *= 1000;
        ++s;
    }
    // Integer division cuts instead of rounding, so 999999 gives 9999 tenths and "999.9K", never
    // "1000K". A zero tenth is dropped below.
    std::int64_t tenths = m * 10 / unit;
    std::string body = tenths % 10 == 0 ? fmt::format("{}", tenths / 10)
                                        : fmt::format("{}.{}", tenths / 10, tenths % 10);
    return fmt::format("{}{}{}", n < 0 ? "-" : "", body, kSuffixes[s]);
}

std::string Utils::FormatSecondsToHMS(int seconds) {
    if (seconds < 0) {
        eng::LogWarning(fmt::format("格式化时间失败：传入的秒数不能为负数（当前值：{}）", seconds));
        return "00:00:00";
    }
    // 90061 seconds give "25:01:01"; two digits are a minimum width.
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

int Utils::GetRemainingSecondsOfToday() {
    std::int64_t now = ProfileServices::NowLocalTicks();
    eng::DateTime today = eng::DateTime(now).Date();
    std::int64_t end =
        today.Ticks() + eng::TimeSpan::kTicksPerDay - eng::TimeSpan::kTicksPerMillisecond;
    std::int64_t left = end - now;
    if (left <= 0)
        return 0;
    // Adding one second less a tick makes the division round up: at noon exactly, 12 hours less a
    // millisecond still gives 43200.
    return static_cast<int>((left + eng::TimeSpan::kTicksPerSecond - 1) /
                            eng::TimeSpan::kTicksPerSecond);
}

void Utils::ScaleRoleSkinAvatar(int configId) {
    if (configId == 0) {
        UIEventDefine::ScaleRoleSkinAvatar::SendEventMessage(0.f, 0.f, nullptr);
        return;
    }
    // Which scale a row would carry is not settled; the row is looked up and nothing is sent.
    if (GameDataMgr::isInstanceAlive() && GameDataMgr::Instance().ConfigTables)
        (void)GameDataMgr::Instance().ConfigTables->TbGameConfig().GetOrDefault(configId);
}

}  // namespace Marrowfen::Quillory
