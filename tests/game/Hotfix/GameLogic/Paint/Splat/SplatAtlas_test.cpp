/*
 * Checks the generated blob atlas through its alpha channel: the size is tile size times tile
 * count, each tile is opaque in the middle and empty at its corners, and the seed makes the result
 * repeatable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Hotfix/GameLogic/Paint/Splat/SplatAtlas.h"

namespace {

float Alpha(const eng::HostImage& image, int x, int y) {
    float rgba[4];
    image.GetPixel(x, y, rgba);
    return rgba[3];
}

TEST(SplatAtlas, EveryTileHoldsABlobWithEmptyCorners) {
    // Four tiles of 64 pixels a side give 256. Tile (1, 0) starts at x 64, so its centre is pixel
    // (96, 32) and its right-hand corners are at x 127.
    const eng::HostImage atlas = Blotmere::MakeBlobAtlas(64, 4, 1);
    ASSERT_EQ(atlas.Width(), 256);
    ASSERT_EQ(atlas.Height(), 256);
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx) {
            const int x0 = tx * 64, y0 = ty * 64;
            EXPECT_FLOAT_EQ(Alpha(atlas, x0 + 32, y0 + 32), 1.f) << tx << "," << ty;
            for (auto [cx, cy] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
                EXPECT_FLOAT_EQ(Alpha(atlas, x0 + cx, y0 + cy), 0.f) << tx << "," << ty;
        }
}

TEST(SplatAtlas, SameSeedSamePixelsAndTilesDiffer) {
    const auto a = Blotmere::MakeBlobAtlas(32, 4, 7).GetPixels();
    const auto b = Blotmere::MakeBlobAtlas(32, 4, 7).GetPixels();
    EXPECT_EQ(a, b);
    const eng::HostImage atlas = Blotmere::MakeBlobAtlas(32, 4, 7);
    // Compares the first tile with its right-hand neighbour, 32 x 32 = 1024 pixel pairs. More than
    // 10 must differ, so one blob copied into both tiles would fail.
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += Alpha(atlas, x, y) != Alpha(atlas, 32 + x, y) ? 1 : 0;
    EXPECT_GT(differing, 10);
}

}  // namespace
