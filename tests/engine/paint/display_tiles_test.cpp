// The display record of a render target: which 64 x 64 tiles changed, kept apart from the
// dirty rectangle that the dirty-only copies read.
#include <gtest/gtest.h>

#include "engine/paint/render_target.h"

namespace {

eng::TargetPtr Target(int width, int height) {
    auto target = eng::RenderTarget::Make(
        {width, height, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "tiles"});
    target->Create();
    target->TakeDisplayTiles();  // a fresh store counts as wholly changed
    target->TakeDirtyRect();
    return target;
}

using Rects = std::vector<eng::TexelRect>;

TEST(DisplayTilesTest, AFreshStoreIsWhollyMarked) {
    auto target = eng::RenderTarget::Make(
        {130, 70, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "edge"});
    target->Create();
    // Tiles past the edge are clipped to the target.
    EXPECT_EQ(target->TakeDisplayTiles(), (Rects{{0, 0, 130, 64}, {0, 64, 130, 70}}));
    EXPECT_FALSE(target->HasDisplayTiles());
}

TEST(DisplayTilesTest, StampsMarkExactlyTheirTiles) {
    struct Case {
        const char* what;
        std::vector<eng::TexelRect> stamps;
        Rects tiles;
    };
    const Case cases[] = {
        {"inside one tile", {{10, 10, 20, 20}}, {{0, 0, 64, 64}}},
        {"across a tile edge", {{60, 60, 70, 70}}, {{0, 0, 128, 64}, {0, 64, 128, 128}}},
        {"last texel of a tile", {{63, 127, 64, 128}}, {{0, 64, 64, 128}}},
        {"opposite corners",
         {{0, 0, 8, 8}, {1016, 1016, 1024, 1024}},
         {{0, 0, 64, 64}, {960, 960, 1024, 1024}}},
        {"two runs in one tile row",
         {{0, 0, 8, 8}, {200, 0, 210, 8}},
         {{0, 0, 64, 64}, {192, 0, 256, 64}}},
    };
    for (const Case& c : cases) {
        auto target = Target(1024, 1024);
        for (const auto& r : c.stamps)
            target->MarkDirty(r);
        EXPECT_EQ(target->TakeDisplayTiles(), c.tiles) << c.what;
        EXPECT_TRUE(target->TakeDisplayTiles().empty()) << c.what << ": taking empties it";
    }
}

TEST(DisplayTilesTest, WideTargetsKeepTilesPastTheSixtyFourthColumn) {
    // 8192 texels make 128 tiles a row: two words of bits.
    auto target = Target(8192, 64);
    target->MarkDirtyRow(5, 4090, 4100);
    target->MarkDirtyRow(6, 8190, 8192);
    EXPECT_EQ(target->TakeDisplayTiles(), (Rects{{4032, 0, 4160, 64}, {8128, 0, 8192, 64}}));
}

TEST(DisplayTilesTest, TakingTheRecordLeavesTheDirtyRectangleAlone) {
    auto target = Target(256, 256);
    const float blue[4] = {0, 0, 1, 1};
    target->WriteTexel(3, 3, blue);
    target->WriteTexel(250, 250, blue);
    EXPECT_EQ(target->TakeDisplayTiles(), (Rects{{0, 0, 64, 64}, {192, 192, 256, 256}}));
    EXPECT_EQ(target->TakeDirtyRect(), (eng::TexelRect{3, 3, 251, 251}));
    EXPECT_EQ(target->DirtyColumns(3), (std::pair<int, int>{0, 0}));
    // And the other way round.
    target->Fill(blue);
    target->TakeDirtyRect();
    EXPECT_EQ(target->TakeDisplayTiles().size(), 4u);
}

}  // namespace
