/*
 * Checks the shared random generator: how a seed is derived from a file time, the bounds of its
 * draws, repeatability and percentage chances. The tests set a fixed seed before drawing, which
 * makes their statistical checks repeatable.
 */
#include "SDK/Util/RandomUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using GameBase::RandomUtil;

TEST(RandomUtil, SeedIsTheReversedEightDigitsFromTheFourth) {
    // The digits from the fourth: "50000001", "45678901", "00000000".
    const std::pair<std::int64_t, int> cases[] = {
        {133500000012345678, 10000005},
        {123456789012345678, 10987654},
        {100000000000000001, 0},
    };
    for (const auto& [fileTime, seed] : cases) {
        // Eight reversed digits give at most 99999999, which fits an int.
        EXPECT_EQ(RandomUtil::SeedFromFileTime(fileTime), seed) << fileTime;
    }
}

TEST(RandomUtil, RangesStayWithinTheirBounds) {
    RandomUtil& random = RandomUtil::Instance();
    random.SetSeed(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        seen.insert(v);
        const int n = random.Random12N(5);
        EXPECT_GE(n, 1);
        EXPECT_LT(n, 5);
    }
    // The upper bound is exclusive, so -3 to 3 makes seven values, and 2000 draws must hit them
    // all. Equal bounds are allowed and return that value.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(random.Range(9, 9), 9);
    EXPECT_THROW(random.Range(10, 9), std::out_of_range);
}

TEST(RandomUtil, SameSeedGivesTheSameSequence) {
    RandomUtil& random = RandomUtil::Instance();
    random.SetSeed(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(random.Range(0, 1000));
    }
    random.SetSeed(7);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(random.Range(0, 1000), first[static_cast<std::size_t>(i)]);
    }
}

TEST(RandomUtil, RateSucceedsOnADrawUpToTheRate) {
    RandomUtil& random = RandomUtil::Instance();
    random.SetSeed(12345);
    int hits = 0;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        hits += random.Rate(0) ? 1 : 0;
    }
    // One value of a hundred: about 1000 hits.
    EXPECT_GT(hits, 800);
    // The spread of such a count is about 31, so 200 either way is a wide margin. Draws run from 0
    // to 99, which is why rate 99 always succeeds and -1 never does.
    EXPECT_LT(hits, 1200);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(random.Rate(99));
        EXPECT_FALSE(random.Rate(-1));
    }
}

}  // namespace
