/*
 * Produces repeatable pseudo-random numbers from four 32-bit words of state. Seeding expands one
 * 32-bit seed into those words, and each draw then advances them, so results depend on the seed
 * and on how many draws came before. Bounded integers take one or more raw outputs because some
 * are rejected, while floats take exactly one.
 */
#include "engine/platform/random.h"

#include <utility>

namespace eng {

namespace {

// Moves the caller's x forward as well as returning a mix of it, so two calls in a row give
// different words.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 31; a shift by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

Random::Random() : Random(0) {}

Random::Random(std::uint32_t seed) {
    Seed(seed);
}

void Random::Seed(std::uint32_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) {
        state_[0] = 1;  // the all-zero state would repeat zeros forever
    }
}

std::uint32_t Random::NextUInt() {
    const std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (minInclusive == maxExclusive) {
        return minInclusive;
    }
    // Swapped bounds shift up by one to leave out the lower one: Range(5, 2) gives lo 3 and width
    // 3, so 3, 4 or 5. The 64-bit arithmetic holds the widest range, whose width of 2^32 - 1 still
    // fits Below's argument.
    const std::int64_t lo = minInclusive < maxExclusive ? minInclusive : maxExclusive + 1LL;
    const std::int64_t width = minInclusive < maxExclusive
                                   ? static_cast<std::int64_t>(maxExclusive) - minInclusive
                                   : static_cast<std::int64_t>(minInclusive) - maxExclusive;
    return static_cast<int>(lo + Below(static_cast<std::uint32_t>(width)));
}

std::uint32_t Random::Below(std::uint32_t span) {
    // Lemire's multiply-and-reject: unbiased without a division in the common case.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, the number of surplus low values: for span 3 it is 1, so only low
        // 0 is drawn again.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float maxInclusive) {
    if (min > maxInclusive) {
        std::swap(min, maxInclusive);
    }
    const float t = Value();
    const float v = min + (maxInclusive - min) * t;
    // Rounding may step a hair past the top.
    return v > maxInclusive ? maxInclusive : (v < min ? min : v);
}

}  // namespace eng
