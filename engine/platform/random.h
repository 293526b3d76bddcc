#pragma once

#include <cstdint>

namespace eng {

// Seedable pseudo-random generator (xoshiro128** seeded through splitmix64): the same seed gives
// the same sequence on every machine and build. Not for secrets. Main thread only.
class Random {
public:
    Random();
    explicit Random(std::uint32_t seed);

    void Seed(std::uint32_t seed);
    // An int in [minInclusive, maxExclusive), unbiased; minInclusive when the range is empty.
    // When min > max the bounds are swapped, so the result lies in (max, min].
    int Range(int minInclusive, int maxExclusive);
    // A float in [min, maxInclusive]; the bounds may come in either order.
    float Range(float min, float maxInclusive);
    // A float in [0, 1], both ends included.
    float Value();
    // The next raw 32-bit output.
    std::uint32_t NextUInt();

private:
    // Uniform in [0, span); span > 0.
    std::uint32_t Below(std::uint32_t span);

    std::uint32_t state_[4] = {};
};

}  // namespace eng
