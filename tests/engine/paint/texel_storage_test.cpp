/*
 * Checks the allocator behind texel blocks on both sides of its large-block threshold, then a
 * large render target that is released and created again.
 */
#include "engine/paint/texel_storage.h"

#include <cstdint>
#include <numeric>

#include <gtest/gtest.h>

#include "engine/paint/render_target.h"

namespace eng {
namespace {

TEST(TexelStorageTest, BlocksOfEverySizeHoldTheirValuesAndLargeOnesSitOnLargePageBounds) {
    constexpr std::size_t kLarge = TexelAllocator<std::uint8_t>::kLarge;
    // The sizes straddle the threshold: kLarge - 1 is the last small block and kLarge the first
    // that must be aligned.
    for (const std::size_t n : {std::size_t{1}, kLarge - 1, kLarge, kLarge + 3, 5 * kLarge}) {
        TexelVector<std::uint8_t> v(n);
        std::iota(v.begin(), v.end(), std::uint8_t{7});
        if (n >= kLarge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % kLarge, 0u) << n;
        }
        TexelVector<std::uint8_t> copy = v;  // a copy allocates and frees by the same rule
        // Empties the original and asks for its memory back, so the copy must own its block.
        v.clear();
        v.shrink_to_fit();
        ASSERT_EQ(copy.size(), n);
        EXPECT_EQ(copy.front(), 7);
        // The values start at 7 and wrap every 256 elements: n = 1 ends on 7.
        EXPECT_EQ(copy.back(), static_cast<std::uint8_t>(7 + (n - 1) % 256));
    }
}

TEST(TexelStorageTest, ALargeTargetComesBackClearedAfterReleaseAndCreate) {
    auto t =
        RenderTarget::Make({2048, 2048, TargetFormat::Rgba8, TargetFilter::Bilinear, false, "big"});
    ASSERT_TRUE(t->Create());
    const float c[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // The last texel, at the far end of the 16 MiB block, shows whether clearing reaches all of
    // it.
    t->WriteTexel(2047, 2047, c);
    t->Release();
    ASSERT_TRUE(t->Create());
    float out[4];
    t->ReadTexel(2047, 2047, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    t->WriteTexel(0, 1024, c);
    t->ReadTexel(0, 1024, out);
    EXPECT_EQ(out[2], 1.0f);
}

}  // namespace
}  // namespace eng
