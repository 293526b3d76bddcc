#pragma once
// The framework's seeded random source (std::mt19937), seeded from the clock when created.

#include <cstdint>
#include <random>
#include <string_view>

#include "SDK/Base/Singleton.h"

namespace GameBase {

class RandomUtil : public Base::Singleton<RandomUtil> {
public:
    RandomUtil();

    void SetSeed(int seed);
    // Seeds from the framework clock's current time (see SeedFromFileTime).
    void ResetSeedByTime();
    // A whole number in [1, max).
    int Random12N(int max);
    // A whole number in [min, max); max == min gives min; max < min throws std::out_of_range.
    int Range(int min, int max);
    // A draw from 0 to 99; true when it is at most rate.
    bool Rate(int rate);

    // The file time (100 ns since 1601-01-01 UTC) in decimal; the 8 digits from the fourth on,
    // reversed, read as a number.
    static int SeedFromFileTime(std::int64_t fileTime);

    std::mt19937 machine;
};

}  // namespace GameBase
