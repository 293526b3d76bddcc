/*
 * Checks small helpers: weighted draws, number and time formatting, byte writing and hex, and
 * setting layers down a hierarchy. Chance and the clock are under the tests' control: values put
 * in `draws` stand for the random numbers, `drawRanges` records the bounds asked for, and `now`
 * holds the time in ticks. Expected results can therefore be worked out by hand.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/ByteHelper.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Base/WeightedRandomMultiplier.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

class UtilsTest : public ProfileTest {};

TEST_F(UtilsTest, WeightedIdNeverPicksAZeroWeightAndDrawsOnlyWithATotal) {
    // The draws 0 to 4 cover the whole total of 5; draw 0 is the one at which a wrong comparison
    // would pick the zero weight.
    for (int r = 0; r < 5; ++r) {
        draws = {r};
        EXPECT_EQ(Utils::GetWeightId({{7, 0}, {9, 5}}), 9);
    }
    drawRanges.clear();
    EXPECT_EQ(Utils::GetWeightId({}), -1);
    EXPECT_EQ(Utils::GetWeightId({{1, 0}}), -1);
    EXPECT_TRUE(drawRanges.empty());
    // Id 1 covers draws 0 and 1, and id 2 covers 2 and 3, so 3 picks id 2.
    draws = {3};
    EXPECT_EQ(Utils::GetWeightId({{1, 2}, {2, 2}}), 2);
    EXPECT_EQ(drawRanges.back(), std::make_pair(0, 4));
}

TEST_F(UtilsTest, MultiplierWalksInFirstEnteredOrderAndFallsThroughToTheLast) {
    WeightedRandomMultiplier m;
    struct Case {
        std::vector<int> data;
        int draw;
        int result;
        int total;
    };
    // Draw 49 is the last inside the first weight of 50, and 50 is the first beyond it. The
    // repeated 2 adds both weights to the total but leaves one table entry.
    const Case cases[] = {{{2, 50, 3, 50}, 49, 2, 100},
                          {{2, 50, 3, 50}, 50, 3, 100},
                          {{2, 50, 2, 50}, 49, 2, 100},
                          {{2, 50, 2, 50}, 99, 2, 100}};
    for (const auto& c : cases) {
        draws = {c.draw};
        EXPECT_EQ(m.GetResult(c.data), c.result);
        EXPECT_EQ(m.TotalWeight(), c.total);
    }
    EXPECT_EQ(m.Table().size(), 1u);
    // Three numbers cannot form pairs, so no multipliers are left to draw from and GetNext falls
    // back to 1.
    m.ParseDataList({1, 2, 3});
    EXPECT_EQ(CountLogs(eng::LogType::Error, "数据格式错误，必须是偶数个数字"), 1);
    EXPECT_EQ(m.GetNext(), 1);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "没有可用的倍数数据"), 1);
    draws = {60};
    // The bad pair 4,x is skipped, leaving 5 with weight 100, which covers draw 60.
    EXPECT_EQ(m.GetResult("4,x,5,100"), 5);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "解析数据错误，位置: 0 和 1"), 1);
}

TEST_F(UtilsTest, FormattingNumbersAndTimes) {
    // The decimal is cut, not rounded, so 999999 stays at 999.9K, and a zero decimal is dropped.
    // The last value, the lowest int, has no positive counterpart in int.
    const std::pair<int, const char*> numbers[] = {
        {0, "0"},           {999, "999"},      {1000, "1K"},
        {1999, "1.9K"},     {2300, "2.3K"},    {-2500, "-2.5K"},
        {999999, "999.9K"}, {1500000, "1.5M"}, {-2147483647 - 1, "-2.1G"}};
    for (const auto& [n, text] : numbers)
        EXPECT_EQ(Utils::FormatNumber(n), text) << n;
    EXPECT_EQ(Utils::FormatSecondsToHMS(3661), "01:01:01");
    EXPECT_EQ(Utils::FormatSecondsToHMS(360000), "100:00:00");
    EXPECT_EQ(Utils::FormatSecondsToHMS(-1), "00:00:00");
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "传入的秒数不能为负数（当前值：-1）"), 1);
}

TEST_F(UtilsTest, RatesAndTheSecondsLeftToday) {
    for (int draw : {0, 9999}) {
        draws = {draw, draw};
        EXPECT_FALSE(Utils::IsInRate(0));
        EXPECT_TRUE(Utils::IsInRate(10000));
    }
    // One tick past midnight still gives the full 86400, and a fraction before midnight gives 0,
    // so the result is neither simply cut down nor rounded up.
    now = Ticks(2025, 3, 1) + 1;
    EXPECT_EQ(Utils::GetRemainingSecondsOfToday(), 86400);
    now = Ticks(2025, 3, 1, 23, 59, 59) + 9995000;
    EXPECT_EQ(Utils::GetRemainingSecondsOfToday(), 0);
    now = Ticks(2025, 3, 1, 23, 59, 58);
    EXPECT_EQ(Utils::GetRemainingSecondsOfToday(), 2);
}

TEST_F(UtilsTest, AvatarScaleSendsOnlyForZero) {
    Load();
    Utils::ScaleRoleSkinAvatar(1101);
    EXPECT_TRUE(avatarScales.empty());
    Utils::ScaleRoleSkinAvatar(0);
    EXPECT_EQ(avatarScales, (std::vector<std::pair<float, float>>{{0.f, 0.f}}));
}

TEST(ByteHelper, HashHexAndLittleEndianWrites) {
    std::vector<std::uint8_t> abc = {'a', 'b', 'c'};
    EXPECT_EQ(ByteHelper::Hash(abc, 0, 0), 5230414047343518);
    EXPECT_EQ(ByteHelper::Hash(abc, 0, 3), 2098334309456151811);
    EXPECT_EQ(ByteHelper::ToHex(std::uint8_t{0x0A}), "0A");
    EXPECT_EQ(ByteHelper::ToHex(abc, 1, 2), "6263");
    EXPECT_EQ(ByteHelper::ToStr(abc), "abc");
    EXPECT_THROW(ByteHelper::ToHex(abc, 2, 2), std::out_of_range);
    std::vector<std::uint8_t> buf(8, 0);
    ByteHelper::WriteTo(buf, 0, std::int64_t{0x0102030405060708});
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // In 16 bits -2 is 0xFFFE, so the low byte FE lands at index 1 and FF at index 2.
    ByteHelper::WriteTo(buf, 1, std::int16_t{-2});
    EXPECT_EQ(buf[1], 0xFE);
    EXPECT_EQ(buf[2], 0xFF);
    ByteHelper::WriteTo(buf, 4, std::uint32_t{0xAABBCCDD});
    EXPECT_EQ(buf[4], 0xDD);
    EXPECT_THROW(ByteHelper::WriteTo(buf, 6, std::int32_t{1}), std::out_of_range);
}

}  // namespace
}  // namespace profile_test

#include "Hotfix/GameLogic/Base/SetLayerRecursively.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace profile_test {
namespace {

class LayerTest : public EngineTest {};

TEST_F(LayerTest, SetLayerRecursivelyReachesEveryDescendantAndNotTheParent) {
    auto& parent = world().CreateObject("parent");
    auto& root = world().CreateObject("root");
    auto& child = world().CreateObject("child");
    auto& grandchild = world().CreateObject("grandchild");
    // The chain is parent, root, child, grandchild; the call starts at root, so the layer must go
    // two levels down and none up.
    root.GetTransform().SetParent(&parent.GetTransform());
    child.GetTransform().SetParent(&root.GetTransform());
    grandchild.GetTransform().SetParent(&child.GetTransform());
    SetLayerRecursively(root, 5);
    EXPECT_EQ(root.Layer(), 5);
    EXPECT_EQ(child.Layer(), 5);
    EXPECT_EQ(grandchild.Layer(), 5);
    EXPECT_EQ(parent.Layer(), 0);
}

}  // namespace
}  // namespace profile_test
