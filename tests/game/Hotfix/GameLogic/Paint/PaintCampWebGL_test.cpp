/*
 * Exercises the cell grid that records which camp owns which part of a painted floor. A test gives
 * the camp colours and map size to InitCombat or InitBrawl, builds the paintable mask from a floor
 * mesh, stamps, then reads single cells beside the cached counts. The mask follows the init call
 * and precedes the stamp, because it decides which cells a stamp may take and what the ratios are
 * divided by. Expected cells are worked out here from cell centres, so the grid's running counts
 * are compared with an independent sum.
 */
#include "Hotfix/GameLogic/Paint/PaintCampWebGL.h"

#include <memory>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

// InitCombat receives these in this order, so red is camp 1 and blue is camp 2 in the cells. They
// differ by 1 in two channels, far beyond the 0.3 tolerance.
const eng::Color kRed{1, 0, 0, 1};
const eng::Color kBlue{0, 0, 1, 1};

// Leaves the size to the caller: shape 0 needs Radius, while shapes 1 and 2 need Length and Width.
// Ratio and Strength are set to 1 so that neither shrinks nor suppresses the stamp.
PaintParams Stamp(int shape, glm::vec3 pos, eng::Color c = kRed) {
    PaintParams p;
    p.ShapeIndex = shape;
    p.Position = pos;
    p.PaintColor = c;
    p.Ratio = 1.0f;
    p.Strength = 1.0f;
    return p;
}

// A 64 x 64 m floor centred on the origin under a 64-cell grid: cell (c, r) has its centre at
// x = c - 31.5, z = r - 31.5.
class PaintGridTest : public EngineTest {
protected:
    // The mask can be read from the mesh alone, so the collider is optional. It matters to tests
    // in which a ray has to hit the floor.
    PaintMeshRenderer& MakeFloor(std::shared_ptr<const eng::Mesh> m, bool collider = true) {
        eng::GameObject& o = world().CreateObject("PaintFloor");
        o.SetLayer(StaticValue::LAYER_PAINTABLE);
        auto& r = o.AddComponent<PaintMeshRenderer>();
        r.mesh = m;
        if (collider)
            o.AddComponent<eng::MeshCollider>().SetMesh(m);
        return r;
    }
    // InitCombat goes first because the mask is sized by its map size. A call adds another floor
    // object to the world, so call it once per test.
    void Ready(int mapSize = 64) {
        grid.InitCombat(kRed, kBlue, mapSize, 0.3f);
        grid.BuildPaintableMaskFromMesh(&MakeFloor(floor));
    }
    // Walks the cells themselves and ignores the cached counts, which lets a test catch counts
    // that have drifted from the cells.
    int Painted(int camp) const {
        int n = 0;
        for (int r = 0; r < grid.MapSize(); ++r)
            for (int c = 0; c < grid.MapSize(); ++c)
                n += grid.Cell(c, r) == camp;
        return n;
    }

    // With the default map size of 64 this 64 m floor gives cells of 1 m; 32 gives 2 m cells and
    // 256 gives 0.25 m cells.
    std::shared_ptr<const eng::Mesh> floor =
        std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("floor", 64, 64, 4, 4));
    PaintCampWebGL grid;
};

TEST(PaintGrid, MapSizeIsLimitedTo32Through256) {
    // Requested size, then the size in force: 20 is raised to 32, 300 is lowered to 256, and both
    // limits themselves pass unchanged.
    const int cases[][2] = {{20, 32}, {32, 32}, {100, 100}, {256, 256}, {300, 256}};
    for (const auto& c : cases) {
        PaintCampWebGL g;
        g.InitCombat(kRed, kBlue, c[0], 0.3f);
        EXPECT_EQ(g.MapSize(), c[1]) << c[0];
        // Reading the last cell shows that the storage follows the limited size and starts out
        // empty.
        EXPECT_EQ(g.Cell(c[1] - 1, c[1] - 1), PaintCampWebGL::CellEmpty);
    }
}

TEST(PaintGrid, RecognisesCampsByStrictPerChannelTolerance) {
    // Camp 1 wins when the colour is near both.
    const eng::Color a{0.5f, 0.5f, 0.5f, 1};
    const eng::Color b{0.6f, 0.5f, 0.5f, 1};
    // Red 0.55 is 0.05 away from both camps, so the order of the comparison decides and camp 1 is
    // returned.
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0.55f, 0.5f, 0.5f, 1}, a, b, 0.3f), 1);
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0.5f, 0.5f, 0.25f, 0}, a, b, 0.3f), 1);
    // Blue is 0.375 off, more than the 0.25 allowed. One channel out of tolerance is enough to
    // reject a camp.
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0.5f, 0.5f, 0.125f, 1}, a, b, 0.25f), 0);
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0, 1, 0, 1}, a, b, 0.3f), 0);
    // Alpha is never compared; a camp coloured all zero is not registered.
    EXPECT_TRUE(PaintCampWebGL::IsCampColorRegistered({0, 0, 0, 0.03f}));
    // Registration does look at alpha: 0.03 there is enough by itself, while 0.02 in all four
    // channels is not.
    EXPECT_FALSE(PaintCampWebGL::IsCampColorRegistered({0.02f, 0.02f, 0.02f, 0.02f}));
    // Indexed by camp number, so camps 1 to 8 need nine entries and entry 0 is a placeholder.
    eng::Color camps[9];
    for (eng::Color& c : camps)
        c = eng::Color::Clear();
    camps[2] = kBlue;
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0, 0, 0, 0}, camps, 8, 0.3f), 0);
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0, 0, 0.9f, 1}, camps, 8, 0.3f), 2);
    // The count limits the highest camp searched. With 1 the search ends before camp 2, though the
    // colour is within 0.1 of it.
    EXPECT_EQ(PaintCampWebGL::ResolveTeamId({0, 0, 0.9f, 1}, camps, 1, 0.3f), 0);
}

TEST_F(PaintGridTest, BrawlCampColouredClearIsNeverRecognised) {
    grid.InitBrawl(64, 0.3f);  // no game data: every camp colour stays clear
    grid.BuildPaintableMaskFromMesh(&MakeFloor(floor));
    PaintParams p = Stamp(0, {0, 0, 0}, eng::Color::Clear());
    p.Radius = 5;
    // The stamp colour equals every camp colour here, so a plain comparison would match camp 1.
    // The registration check has to come before the match.
    grid.StampPaint(p);
    EXPECT_FALSE(grid.TrackCampRatios());
    for (int camp = 0; camp <= 8; ++camp)
        EXPECT_EQ(Painted(camp), camp == 0 ? 64 * 64 : 0) << camp;
    EXPECT_FALSE(grid.CheckDiveOnOwnPaint({0, 0, 0}, eng::Color::Clear()));
}

TEST_F(PaintGridTest, CirclePaintsTheCellsWhoseCentresLieWithinTheRadius) {
    Ready();
    // The offsets keep cell centres off the circle itself: the squared distance comes to values
    // such as 8.93 or 9.13 and never to 9, so rounding cannot decide a cell.
    PaintParams p = Stamp(0, {0.2f, 0, -0.3f});
    p.Radius = 3.0f;
    grid.StampPaint(p);
    int expected = 0;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const float dx = c - 31.5f - 0.2f;
            const float dz = r - 31.5f + 0.3f;
            const bool in = dx * dx + dz * dz <= 9.0f;
            expected += in;
            EXPECT_EQ(grid.Cell(c, r), in ? 1 : 0) << c << "," << r;
        }
    // The cached count grows during stamping and must agree with the brute force sum. The ratio is
    // a share of all 4096 cells because the whole floor is paintable.
    EXPECT_EQ(grid.CachedCount1(), expected);
    EXPECT_FLOAT_EQ(grid.Camp1Ratio(), static_cast<float>(expected) / (64 * 64));
}

// Farthest forward reach and side reach at the far end, measured on painted cell centres.
struct Reach {
    float forward = 0, side = 0;
};

TEST_F(PaintGridTest, FanNarrowsToItsInwardScalesAndRectangleKeepsItsSize) {
    Ready(256);  // quarter-metre cells
    struct Case {
        int shape;
        float forward, farSide;
    };
    // The rectangle reaches its full length of 10 and half its width of 4. The fan reaches 0.92 of
    // the length, 9.2, and 0.78 of the half width, 1.56.
    const Case cases[] = {{1, 10.0f, 2.0f}, {2, 9.2f, 1.56f}};
    for (const Case& c : cases) {
        // Empties the cells between the shapes. Otherwise the rectangle's cells, which reach
        // farther, would be measured as the fan's.
        grid.InitCombat(kRed, kBlue, 256, 0.3f);
        PaintParams p = Stamp(c.shape, {0.125f, 0, 0.125f});  // the centre of cell (128, 128)
        p.Length = 10;
        p.Width = 4;
        p.RotationAngle = 0;
        grid.StampPaint(p);
        Reach reach;
        for (int r = 0; r < 256; ++r)
            for (int col = 0; col < 256; ++col) {
                if (grid.Cell(col, r) != 1)
                    continue;
                const float dz = (r - 128) * 0.25f;
                // At angle 0 the shape starts at its position and runs toward plus z, so no
                // painted row may lie behind row 128.
                EXPECT_GE(dz, 0.0f);
                reach.forward = std::max(reach.forward, dz);
            }
        for (int col = 0; col < 256; ++col) {
            // Centres lie on multiples of 0.25, so the division is exact. The fan's last row
            // within 9.2 is 9.0 ahead, which gives 128 + 36 = 164.
            const int farRow = 128 + static_cast<int>(reach.forward / 0.25f);
            if (grid.Cell(col, farRow) == 1)
                reach.side = std::max(reach.side, std::fabs((col - 128) * 0.25f));
        }
        // Within one cell of the exact reach, never beyond it.
        EXPECT_LE(reach.forward, c.forward) << c.shape;
        EXPECT_GT(reach.forward, c.forward - 0.25f) << c.shape;
        // A fan widens linearly from its position, so its side limit is scaled to the row really
        // measured: 1.56 * 9.0 / 9.2 is about 1.53. A rectangle keeps 2.0.
        const float sideAtFar = c.shape == 2 ? c.farSide * reach.forward / c.forward : c.farSide;
        EXPECT_LE(reach.side, sideAtFar + 1e-4f) << c.shape;
        EXPECT_GT(reach.side, sideAtFar - 0.25f) << c.shape;
    }
}

TEST_F(PaintGridTest, RotationKeepsTheGridsOwnSignSoNinetyDegreesPaintsTowardMinusX) {
    Ready();
    PaintParams p = Stamp(1, {0.5f, 0, 0.5f});  // centre of cell (32, 32)
    p.Length = 6;
    p.Width = 2;
    p.RotationAngle = 90;
    grid.StampPaint(p);
    // The four cells lie 4 m from the position, one per direction, well inside the length of 6.
    // PaintManager draws the same angle toward plus x, so this sign belongs to the grid alone.
    EXPECT_EQ(grid.Cell(28, 32), 1);
    EXPECT_EQ(grid.Cell(36, 32), 0);
    EXPECT_EQ(grid.Cell(32, 28), 0);
    EXPECT_EQ(grid.Cell(32, 36), 0);
}

TEST_F(PaintGridTest, RepaintingKeepsCountsAndAnotherCampTakesCellsOver) {
    Ready();
    PaintParams p = Stamp(0, {0, 0, 0});
    p.Radius = 4;
    grid.StampPaint(p);
    const int first = grid.CachedCount1();
    ASSERT_GT(first, 0);
    // Cells that already belong to the camp must not be counted again.
    grid.StampPaint(p);
    EXPECT_EQ(grid.CachedCount1(), first);
    EXPECT_EQ(grid.CachedCount2(), 0);
    p.PaintColor = kBlue;
    p.Radius = 2;
    grid.StampPaint(p);
    // The blue circle lies inside the red one, so each cell it gains is one red loses and the sum
    // stays the same.
    EXPECT_EQ(grid.CachedCount1() + grid.CachedCount2(), first);
    EXPECT_EQ(grid.CachedCount2(), Painted(2));
    // Rebuilds the counts from the cells; the result must equal what the stamps kept up step by
    // step.
    grid.RecalculateRatiosFromCells();
    EXPECT_EQ(grid.CachedCount1(), Painted(1));
    // Unknown colours and near-zero strength stamp nothing.
    PaintParams none = Stamp(0, {10, 0, 10}, {0, 1, 0, 1});
    none.Radius = 3;
    grid.StampPaint(none);
    none.PaintColor = kRed;
    none.Strength = 0.001f;
    grid.StampPaint(none);
    // This cell's centre is (9.5, 9.5), about 0.7 m from the stamp position, so a stamp of radius
    // 3 that took effect would have painted it.
    EXPECT_EQ(grid.Cell(41, 41), 0);
}

TEST_F(PaintGridTest, PositionsJustOutsideMapToEdgeCellsFartherOnesUseTheRay) {
    Ready(32);  // 2 m cells
    // 4 % of the 64 m floor is 2.56 m, so the position is x = -34.56, still within the margin
    // around the bounds.
    PaintParams p = Stamp(0, {-32.0f - 0.04f * 64.0f, 0, 0});
    p.Radius = 4.0f;
    grid.StampPaint(p);
    EXPECT_EQ(grid.Cell(0, 16), 1);

    // 6 % out: the bounds no longer take it; a ray down finds a small pad there whose UVs sit
    // in the middle of the grid.
    auto pad = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("pad", 2, 2, 1, 1, 0.0f));
    // All four corners share one UV, so a hit anywhere on the pad yields (0.5, 0.5), which is cell
    // 16 of 32.
    pad->SetUv0({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    eng::GameObject& o = world().CreateObject("pad");
    o.SetLayer(StaticValue::LAYER_PAINTABLE);
    o.GetTransform().SetPosition({-32.0f - 0.06f * 64.0f, 0, 30});
    o.AddComponent<eng::MeshCollider>().SetMesh(pad);
    p.Position = {-32.0f - 0.06f * 64.0f, 0, 30};
    p.Radius = 1.5f;
    grid.StampPaint(p);
    EXPECT_EQ(grid.Cell(16, 16), 1);
    // Cell (0, 31) is the edge cell nearest to the position. It stays empty, which shows that the
    // position was not clamped to the edge.
    EXPECT_EQ(grid.Cell(0, 31), 0);
    // Nothing under the position: nothing painted.
    const int before = grid.CachedCount1();
    p.Position = {-32.0f - 0.06f * 64.0f, 0, -30};
    grid.StampPaint(p);
    EXPECT_EQ(grid.CachedCount1(), before);
}

TEST_F(PaintGridTest, MaskFromMeshMarksExactlyTheCellsInsideItsUvIsland) {
    // The generated floor's layout: one island inset 4 texels of 2048 on each side.
    const float inset = 4.0f / 2048.0f;
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("island", 40, 40, 40, 40, inset));
    // Quarter of the square only: a smaller island shows the mask is not simply everything.
    std::vector<glm::vec2> uv = mesh->Uv0();
    // Halves the island about its lower corner, so it ends at 0.5 in both directions.
    for (glm::vec2& t : uv)
        t = inset + (t - inset) * 0.5f;
    mesh->SetUv0(uv);
    grid.InitCombat(kRed, kBlue, 100, 0.3f);
    grid.BuildPaintableMaskFromMesh(&MakeFloor(mesh, false));
    // The limits come to about 0.195 and 50, so centres 0.5 to 49.5 qualify: 50 per side, 2500
    // cells in all.
    const float lo = inset * 100, hi = (inset + (1 - 2 * inset) * 0.5f) * 100;
    int expected = 0;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c) {
            const bool in = c + 0.5f >= lo && c + 0.5f <= hi && r + 0.5f >= lo && r + 0.5f <= hi;
            expected += in;
            EXPECT_EQ(grid.IsPaintable(c, r), in) << c << "," << r;
        }
    EXPECT_EQ(grid.PaintableAreaCount(), expected);
    EXPECT_TRUE(grid.HasWorldBounds());
    // Cells off the island are never painted and the share is of the island.
    PaintParams p = Stamp(0, {0, 0, 0});
    p.Radius = 100;
    grid.StampPaint(p);
    EXPECT_EQ(grid.CachedCount1(), expected);
    // The divisor is the 2500 paintable cells. Divided by all 10000 the share would read 0.25.
    EXPECT_FLOAT_EQ(grid.Camp1Ratio(), 1.0f);
}

TEST_F(PaintGridTest, BadMeshDataWarnsAndFallsBackToRaycasts) {
    auto bad = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("bad", 64, 64, 2, 2));
    std::vector<glm::vec2> uv = bad->Uv0();
    // UVs and vertices must pair up one to one, so the short list makes the mesh data unusable for
    // the mask.
    uv.pop_back();  // one UV short
    bad->SetUv0(uv);
    grid.InitCombat(kRed, kBlue, 64, 0.3f);
    PaintMeshRenderer& r = MakeFloor(bad, false);
    // The rays find the real floor's collider under the same bounds.
    eng::GameObject& o = world().CreateObject("collider");
    o.SetLayer(StaticValue::LAYER_PAINTABLE);
    o.AddComponent<eng::MeshCollider>().SetMesh(floor);
    grid.BuildPaintableMaskFromMesh(&r);
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "PaintCampWebGL: ReadOnlyMeshData 失败: "));
    // The bound is 3686 of 4096 cells, which leaves room for rays that miss.
    EXPECT_GT(grid.PaintableAreaCount(), 64 * 64 * 9 / 10);
}

TEST_F(PaintGridTest, WithoutRendererEveryCellIsPaintable) {
    grid.InitCombat(kRed, kBlue, 40, 0.3f);
    // A null renderer is accepted. It leaves no bounds to map world positions with, yet all 1600
    // cells count as paintable.
    grid.BuildPaintableMaskFromMesh(nullptr);
    EXPECT_EQ(grid.PaintableAreaCount(), 40 * 40);
    EXPECT_FALSE(grid.HasWorldBounds());
}

TEST_F(PaintGridTest, DiveLooksAtTheThreeByThreeCellsAroundThePosition) {
    Ready();
    PaintParams p = Stamp(0, {0.5f, 0, 0.5f});  // cell (32, 32) only
    // Neighbouring centres are 1 m away, so a radius of 0.4 reaches a single cell.
    p.Radius = 0.4f;
    grid.StampPaint(p);
    ASSERT_EQ(Painted(1), 1);
    EXPECT_TRUE(grid.CheckDiveOnOwnPaint({0.5f, 0, 0.5f}, kRed));
    EXPECT_TRUE(grid.CheckDiveOnOwnPaint({1.5f, 0, -0.5f}, kRed));  // diagonal neighbour
    // x = 2.5 falls in column 34, whose neighbourhood covers columns 33 to 35 and so misses column
    // 32.
    EXPECT_FALSE(grid.CheckDiveOnOwnPaint({2.5f, 0, 0.5f}, kRed));
    EXPECT_FALSE(grid.CheckDiveOnOwnPaint({0.5f, 0, 0.5f}, kBlue));
    EXPECT_FALSE(grid.CheckDiveOnOwnPaint({0.5f, 0, 0.5f}, {0, 1, 0, 1}));
}

TEST_F(PaintGridTest, ReleaseDropsEverything) {
    Ready();
    PaintParams p = Stamp(0, {0, 0, 0});
    p.Radius = 3;
    grid.StampPaint(p);
    grid.Release();
    EXPECT_EQ(grid.PaintableAreaCount(), 0);
    EXPECT_EQ(grid.Camp1Ratio(), 0.0f);
    EXPECT_EQ(grid.CampColor(1), eng::Color::Clear());
    // Tracking reads true after a release, unlike after InitBrawl.
    EXPECT_TRUE(grid.TrackCampRatios());
    grid.StampPaint(p);  // no cells: nothing happens
    EXPECT_EQ(grid.CachedCount1(), 0);
}

}  // namespace
}  // namespace Marrowfen::Quillory
