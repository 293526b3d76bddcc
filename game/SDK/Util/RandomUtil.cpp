/*
 * Draws random numbers from one generator, which every draw advances, so the same seed and calls
 * repeat the same results.
 */
#include "SDK/Util/RandomUtil.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "SDK/DateTimeMgr.h"

namespace GameBase {

RandomUtil::RandomUtil() {
    ResetSeedByTime();
}

int RandomUtil::SeedFromFileTime(std::int64_t fileTime) {
    std::string digits = std::to_string(fileTime);
    // A file time after 1601 has 18 digits today; a shorter one takes what there is.
    std::string part = digits.size() > 3 ? digits.substr(3, 8) : std::string("0");
    // For 133512345678901234 the part is 51234567, reversed to 76543215. Eight digits always fit
    // an int.
    std::reverse(part.begin(), part.end());
    return std::stoi(part);
}

void RandomUtil::SetSeed(int seed) {
    machine = std::mt19937(static_cast<std::uint32_t>(seed));
}

void RandomUtil::ResetSeedByTime() {
    SetSeed(SeedFromFileTime(DateTimeMgr::Instance().GetCurrentTime().ToFileTimeUtc()));
}

int RandomUtil::Random12N(int max) {
    return Range(1, max);
}

int RandomUtil::Range(int min, int max) {
    if (max < min) {
        throw std::out_of_range("RandomUtil.Range: max " + std::to_string(max) +
                                " is less than min " + std::to_string(min));
    }
    if (max == min) {
        return min;
    }
    // The distribution includes both ends, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(machine);
}

bool RandomUtil::Rate(int rate) {
    // A rate of 0 still succeeds on a draw of 0; 99 or more always succeeds.
    return Range(0, 100) <= rate;
}

}  // namespace GameBase
