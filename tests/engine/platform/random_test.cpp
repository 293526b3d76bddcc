/*
 * Checks eng::Random for repeatable sequences, for the limits of its integer and float ranges, and
 * for an even spread. Seeds are fixed, so a statistical check gives the same result on each run
 * and cannot fail by chance now and then.
 */
#include "engine/platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

TEST(Random, TheSameSeedGivesTheSameSequenceAndReseedingRestartsIt) {
    eng::Random a(12345);
    eng::Random b(12345);
    eng::Random c(12346);
    std::vector<std::uint32_t> first;
    // Two seeds may agree on single draws, so one difference within 100 draws is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const auto v = a.NextUInt();
        first.push_back(v);
        EXPECT_EQ(v, b.NextUInt());
        differs = differs || v != c.NextUInt();
    }
    EXPECT_TRUE(differs);
    a.Seed(12345);
    for (auto v : first) {
        EXPECT_EQ(a.NextUInt(), v);
    }
}

TEST(Random, IntRangesStayInsideWithAnExclusiveTop) {
    struct Case {
        int min;
        int max;
        int low;   // smallest allowed result
        int high;  // largest allowed result
    };
    // Equal ends return that value. The widest row spans more than an int can hold, so the width
    // cannot be computed in signed arithmetic without overflow.
    const Case cases[] = {
        {0, 10, 0, 9},
        {-3, 3, -3, 2},
        {5, 6, 5, 5},
        {5, 5, 5, 5},
        {10, 0, 1, 10},  // reversed: (max, min]
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
    };
    eng::Random rng(7);
    for (const auto& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            const int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.low) << c.min << ".." << c.max;
            ASSERT_LE(v, c.high) << c.min << ".." << c.max;
        }
    }
}

TEST(Random, SmallIntRangesReachEveryValueEvenly) {
    eng::Random rng(99);
    std::vector<int> counts(6, 0);
    constexpr int kDraws = 60'000;
    for (int i = 0; i < kDraws; ++i) {
        ++counts[static_cast<std::size_t>(rng.Range(0, 6))];
    }
    for (int n : counts) {
        // 10,000 expected each; 5 standard deviations is about 456.
        EXPECT_NEAR(n, kDraws / 6, 500);
    }
}

TEST(Random, FloatRangesIncludeBothEnds) {
    eng::Random rng(3);
    // Both start at the opposite end of the range, so the first draw replaces them.
    float lo = 1.f;
    float hi = 0.f;
    for (int i = 0; i < 200'000; ++i) {
        const float v = rng.Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float r = rng.Range(-2.5f, 4.f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.f);
        // Swapped ends must cover the same interval, unlike the integer form, where swapping
        // changes which end is excluded.
        const float swapped = rng.Range(4.f, -2.5f);
        ASSERT_GE(swapped, -2.5f);
        ASSERT_LE(swapped, 4.f);
    }
    // With 200,000 even draws, about 200 should fall within 0.001 of either end.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(rng.Range(2.f, 2.f), 2.f);
}

}  // namespace
