/*
 * Checks the CPU paint path from storage to output: render targets and their change records,
 * blits, UV-space rasterising, draw lists, compute kernels, delayed readbacks, device globals, PNG
 * files and host images. The raster tests draw small meshes with fragment shaders defined here,
 * which receive spans of texels and leave a mark that can be counted or compared afterwards.
 * Expected values are mostly worked out by hand or by a second, simpler calculation. Each test
 * makes its own device and targets, so no state passes between tests. Readback tests depend on the
 * order of Tick and AdvanceFrame.
 */
#include "engine/paint/paint_device.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/paint/png_io.h"

namespace eng {
namespace {

// Sums the half-open widths, so a span from 3 to 7 adds 4 and an empty one adds 0. Needs i1 >= i0,
// as a negative width would wrap to a huge unsigned count.
std::uint64_t Texels(const std::vector<PaintSpan>& spans) {
    std::uint64_t n = 0;
    for (const auto& s : spans)
        n += static_cast<std::uint64_t>(s.i1 - s.i0);
    return n;
}

// Adds 1 to the red byte of every texel it is given: shows how often each texel was drawn.
class CountShader : public FragmentShader {
public:
    CountShader() : FragmentShader("Count") {}
    std::uint64_t Shade(const Material&, RenderTarget& t,
                        const std::vector<PaintSpan>& spans) const override {
        // Four bytes a texel, so this is for Rgba8 targets only. It adds rather than sets, so the
        // target must start clear for the byte to equal the number of draws.
        for (const auto& s : spans)
            for (int i = s.i0; i < s.i1; ++i)
                ++t.Bytes()[(static_cast<std::size_t>(s.row) * t.Width() + i) * 4];
        return Texels(spans);
    }
};

// Writes each texel's world position into an RGBA32F target.
class WorldShader : public FragmentShader {
public:
    WorldShader() : FragmentShader("World") {}
    std::uint64_t Shade(const Material&, RenderTarget& t,
                        const std::vector<PaintSpan>& spans) const override {
        for (const auto& s : spans)
            for (int i = s.i0; i < s.i1; ++i) {
                // The step is multiplied by the column itself and not by i - i0, so base belongs
                // to column 0 of the row and not to the start of the span.
                const glm::vec3 w = s.base + s.step * static_cast<float>(i);
                float* p = t.Floats() + (static_cast<std::size_t>(s.row) * t.Width() + i) * 4;
                p[0] = w.x;
                p[1] = w.y;
                p[2] = w.z;
                p[3] = 1.0f;
            }
        return Texels(spans);
    }
};

// Paints a disc of the world (x, z) plane and states its box.
class DiscShader : public FragmentShader {
public:
    DiscShader() : FragmentShader("Disc") {}
    // The box must enclose every texel Shade can change, since the device may skip whatever lies
    // outside it. Centre (2.3, -4.1) with radius 1.5 gives x from 0.8 to 3.8 and z from -5.6 to
    // -2.6.
    bool WorldBox(const Material& m, WorldBoxXZ& box) const override {
        const glm::vec4 c = m.GetVector(PropertyId("_Centre"));
        const float r = m.GetFloat(PropertyId("_R"));
        box = {c.x - r, c.z - r, c.x + r, c.z + r};
        return true;
    }
    std::uint64_t Shade(const Material& m, RenderTarget& t,
                        const std::vector<PaintSpan>& spans) const override {
        const glm::vec4 c = m.GetVector(PropertyId("_Centre"));
        const float r = m.GetFloat(PropertyId("_R"));
        for (const auto& s : spans)
            for (int i = s.i0; i < s.i1; ++i) {
                const glm::vec3 w = s.base + s.step * static_cast<float>(i);
                const float dx = w.x - c.x, dz = w.z - c.z;
                // Sets only the green byte and counts the rim as inside. The value is fixed, so
                // drawing a texel again changes nothing.
                if (dx * dx + dz * dz <= r * r)
                    t.Bytes()[(static_cast<std::size_t>(s.row) * t.Width() + i) * 4 + 1] = 255;
            }
        // Counts all texels handed over, also those outside the disc, so the result measures the
        // work done and not the area painted.
        return Texels(spans);
    }
};

// The store is already created and clear when the target is returned; the tests below count on
// reading zeros from texels they never wrote.
TargetPtr MakeTarget(int w, int h, TargetFormat f = TargetFormat::Rgba8) {
    auto t = RenderTarget::Make({w, h, f, TargetFilter::Bilinear, false, "t"});
    t->Create();
    return t;
}

TEST(RenderTarget, CreateReleaseAndDestroyFollowTheHandle) {
    auto t = RenderTarget::Make({4, 2, TargetFormat::Rgba8, TargetFilter::Point, false, "x"});
    EXPECT_FALSE(t->IsCreated());
    ASSERT_TRUE(t->Create());
    EXPECT_TRUE(t->IsCreated());
    float px[4] = {1, 1, 1, 1};
    // px starts at ones, so a sum of zero can only come from what ReadTexel wrote.
    t->ReadTexel(3, 1, px);
    EXPECT_EQ(px[0] + px[1] + px[2] + px[3], 0.0f) << "new storage is clear";
    // A TargetRef does not own the target. It expires with the last TargetPtr and not with
    // Release, which only drops the storage.
    TargetRef ref = t;
    t->Release();
    EXPECT_FALSE(t->IsCreated());
    EXPECT_FALSE(ref.expired()) << "release keeps the object";
    t.reset();
    EXPECT_TRUE(ref.expired()) << "destroying the object empties every handle";
    // Make still returns an object for a zero width; the failure is reported by Create.
    auto bad = RenderTarget::Make({0, 4, TargetFormat::Rgba8, TargetFilter::Point, false, ""});
    EXPECT_FALSE(bad->Create());
}

TEST(RenderTarget, DirtyRectIsTheUnionSinceLastAsked) {
    auto t = MakeTarget(16, 16);
    const float c[4] = {1, 0, 0, 1};
    t->WriteTexel(2, 3, c);
    t->WriteTexel(10, 1, c);
    // The upper bounds are exclusive: columns 2 and 10 give 2 to 11, rows 1 and 3 give 1 to 4.
    // Taking the rectangle empties it, so the second call has no value.
    EXPECT_EQ(t->TakeDirtyRect(), (TexelRect{2, 1, 11, 4}));
    EXPECT_FALSE(t->TakeDirtyRect().has_value());
}

// a and b are the upper row of the block, c and d the lower one. The same value goes into all four
// channels.
struct ReductionCase {
    const char* name;
    std::uint8_t a, b, c, d;  // one channel of the 2x2 block
    std::uint8_t expected;
};

TEST(PaintDeviceBlit, ReductionTo128IsTheRoundedMeanOfTheCentreBlock) {
    const ReductionCase cases[] = {
        {"equal", 200, 200, 200, 200, 200},
        {"mixed", 0, 255, 0, 255, 128},  // 510/4 = 127.5 rounds up
        {"half transparent", 128, 128, 0, 0, 64},
        {"rounding below half", 1, 0, 0, 0, 0},  // 0.25
        {"rounding at half", 1, 1, 0, 0, 1},     // 0.5 goes up
        {"rounding above half", 1, 1, 1, 0, 1},  // 0.75
    };
    // 2048 to 128 is a factor of 16, so each destination texel stands for 16 x 16 source texels.
    // Only the middle four, at offsets 7 and 8 both ways, go into the mean.
    PaintDevice dev;
    auto src = MakeTarget(2048, 2048);
    auto dst = MakeTarget(128, 128);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const int i = 37, j = 90;
        auto put = [&](int x, int y, std::uint8_t v) {
            std::uint8_t* p = src->Bytes() + (static_cast<std::size_t>(y) * 2048 + x) * 4;
            p[0] = p[1] = p[2] = p[3] = v;
        };
        // For i = 37 and j = 90 the block covers columns 599 and 600 and rows 1447 and 1448.
        put(16 * i + 7, 16 * j + 7, tc.a);
        put(16 * i + 8, 16 * j + 7, tc.b);
        put(16 * i + 7, 16 * j + 8, tc.c);
        put(16 * i + 8, 16 * j + 8, tc.d);
        // A texel outside the block must not leak in.
        put(16 * i + 6, 16 * j + 7, 99);
        dev.Blit(*src, *dst);
        const std::uint8_t* o = dst->Bytes() + (static_cast<std::size_t>(j) * 128 + i) * 4;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(o[k], tc.expected);
    }
}

TEST(PaintDeviceBlit, ReductionKeepsEveryChannelToItself) {
    // Every texel of the source different in every channel: each reduced channel is the rounded
    // mean of that channel alone, so a sum that leaks between channels or texels shows.
    PaintDevice dev;
    auto src = MakeTarget(2048, 2048);
    auto dst = MakeTarget(128, 128);
    // A fixed seed makes a failure repeat exactly. The loop takes the top byte of the state
    // because the low bits of such a generator repeat after a short period.
    std::uint32_t state = 12345u;
    std::uint8_t* s = src->Bytes();
    for (std::size_t k = 0; k < src->ByteSize(); ++k) {
        state = state * 1664525u + 1013904223u;
        s[k] = static_cast<std::uint8_t>(state >> 24);
    }
    dev.Blit(*src, *dst);
    int wrong = 0;
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                // Widens to int before summing: four bytes plus the rounding term can reach 1022,
                // far past what one byte holds.
                auto at = [&](int x, int y) {
                    return static_cast<int>(s[(static_cast<std::size_t>(y) * 2048 + x) * 4 + ch]);
                };
                const int x = 16 * i + 7, y = 16 * j + 7;
                // Adding 2 before the integer division by 4 rounds halves up: a sum of 510 gives
                // 512 / 4 = 128, a sum of 1 gives 3 / 4 = 0.
                const int want =
                    (at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1) + 2) / 4;
                const int got = dst->Bytes()[(static_cast<std::size_t>(j) * 128 + i) * 4 + ch];
                // Mismatches are counted and checked once, which keeps a broken reduction from
                // printing up to 65536 failures.
                wrong += got != want;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(RenderTarget, DirtyColumnsKeepEachRowsFirstAndLastChange) {
    auto t = MakeTarget(16, 8);
    t->MarkDirtyRow(2, 3, 5);
    t->MarkDirtyRow(2, 9, 11);
    t->MarkDirtyRow(5, 1, 2);
    t->MarkDirtyRow(6, 14, 40);  // clipped to the target
    // Each row holds a single range, so the untouched columns 5 to 8 between the two marks count
    // as changed too.
    EXPECT_EQ(t->DirtyColumns(2), (std::pair{3, 11})) << "one row's marks join";
    EXPECT_EQ(t->DirtyColumns(5), (std::pair{1, 2}));
    EXPECT_EQ(t->DirtyColumns(6), (std::pair{14, 16}));
    const auto none = t->DirtyColumns(3);
    // An unchanged row is recognised by first >= second; the test does not depend on which numbers
    // are stored.
    EXPECT_GE(none.first, none.second);
    // The least first column is 1, from row 5, and the greatest end is 16, from row 6; rows 2 to 6
    // give 2 to 7. Peeking must leave the record in place, or the take below would find nothing.
    EXPECT_EQ(t->PeekDirtyRect(), (TexelRect{1, 2, 16, 7}));
    EXPECT_EQ(t->TakeDirtyRect(), (TexelRect{1, 2, 16, 7}));
    const auto gone = t->DirtyColumns(2);
    EXPECT_GE(gone.first, gone.second) << "taking the rectangle forgets the rows";
}

TEST(RenderTarget, ContentVersionMovesOnEveryWriteButNotOnReads) {
    auto t = MakeTarget(4, 4);
    const float c[4] = {1, 0, 0, 1};
    std::uint64_t v = t->ContentVersion();
    // Compares with the version seen last and then takes over the new one, so each check covers
    // only the steps since the previous call.
    auto moved = [&] {
        const bool m = t->ContentVersion() != v;
        v = t->ContentVersion();
        return m;
    };
    t->WriteTexel(1, 1, c);
    EXPECT_TRUE(moved()) << "WriteTexel";
    t->Fill(c);
    EXPECT_TRUE(moved()) << "Fill";
    // A store through a raw pointer makes no call on the target, so asking for writable bytes has
    // to count as a write by itself.
    t->Bytes()[0] = 7;
    EXPECT_TRUE(moved()) << "writable Bytes";
    float px[4];
    // The next line goes through as_const to reach the const overload of Bytes; the plain call
    // would move the version as above.
    t->ReadTexel(1, 1, px);
    (void)std::as_const(*t).Bytes();
    t->MarkDirty({0, 0, 1, 1});
    EXPECT_FALSE(moved()) << "reads and dirty marks change no texel";
    // The target already has a store. Creating it again must still count as a change of content.
    t->Create();
    EXPECT_TRUE(moved()) << "Create";
}

TEST(PaintDeviceBlit, DirtyCopyTakesEachRowsChangedColumnsOnly) {
    PaintDevice dev;
    auto src = MakeTarget(8, 4);
    auto dst = MakeTarget(8, 4);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    src->Fill(blue);
    // Drops the marks left by Fill. Otherwise all texels would count as changed and the copy would
    // bring blue everywhere.
    src->TakeDirtyRect();
    src->WriteTexel(1, 0, red);
    src->WriteTexel(6, 2, red);
    dev.Blit(*src, *dst, nullptr, /*dirtyOnly=*/true);
    float px[4];
    dst->ReadTexel(1, 0, px);
    EXPECT_EQ(px[0], 1.0f);
    dst->ReadTexel(6, 2, px);
    EXPECT_EQ(px[0], 1.0f);
    // The dirty rectangle spans columns 1 to 7 and rows 0 to 3, so it contains (1, 2), but row 2
    // changed only in column 6. Had the texel been copied, its blue would read 1.
    dst->ReadTexel(1, 2, px);
    EXPECT_EQ(px[2], 0.0f) << "inside the dirty rectangle but on no row's changed columns";
    // The copy marks the same columns in the destination, so a further dirty-only copy from there
    // would find them.
    EXPECT_EQ(dst->DirtyColumns(0), (std::pair{1, 2}));
    EXPECT_EQ(dst->DirtyColumns(2), (std::pair{6, 7}));
}

TEST(PaintDeviceBlit, SameSizeCopiesExactlyOrOnlyTheDirtyRect) {
    PaintDevice dev;
    auto src = MakeTarget(8, 8);
    auto dst = MakeTarget(8, 8);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    src->Fill(blue);
    src->TakeDirtyRect();
    src->WriteTexel(1, 1, red);
    dev.Blit(*src, *dst, nullptr, /*dirtyOnly=*/true);
    float px[4];
    dst->ReadTexel(1, 1, px);
    EXPECT_EQ(px[0], 1.0f);
    dst->ReadTexel(5, 5, px);
    EXPECT_EQ(px[2], 0.0f) << "outside the dirty rect nothing is copied";
    // Without dirtyOnly the whole source is copied whatever its marks say, and the blue at (5, 5)
    // arrives.
    dev.Blit(*src, *dst);
    dst->ReadTexel(5, 5, px);
    EXPECT_EQ(px[2], 1.0f);
}

// A unit square in the xz plane made of triangles 0 2 1 and 1 2 3, which share the edge between
// vertices 1 and 2. The uv values choose which texels of the target are painted; the positions
// only supply the world coordinates.
std::shared_ptr<Mesh> Quad(const glm::vec2 uv[4]) {
    auto m = std::make_shared<Mesh>("quad");
    m->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    m->SetUv0({uv[0], uv[1], uv[2], uv[3]});
    m->AddSubMesh({0, 2, 1, 1, 2, 3});
    return m;
}

TEST(PaintDeviceRaster, TwoTrianglesSharingAnEdgeCoverEveryTexelOnce) {
    // Vertices off the texel grid so the diagonal passes through awkward places.
    const glm::vec2 uvs[][4] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0.013f, 0.02f}, {0.97f, 0.011f}, {0.031f, 0.99f}, {0.989f, 0.977f}},
    };
    PaintDevice dev;
    auto shader = std::make_shared<CountShader>();
    Material mat(shader);
    for (const auto& uv : uvs) {
        // A new target for each case, since the counting shader adds to what is there.
        auto t = MakeTarget(64, 48);
        auto mesh = Quad(uv);
        dev.DrawMesh(*t, *mesh, glm::mat4(1.0f), mat);
        int twice = 0, inside = 0;
        for (int j = 0; j < 48; ++j)
            for (int i = 0; i < 64; ++i) {
                const std::uint8_t v = t->Bytes()[(static_cast<std::size_t>(j) * 64 + i) * 4];
                // A shared edge drawn by both triangles shows as 2, and a gap along it as 0, which
                // lowers the inside count.
                twice += v > 1;
                inside += v == 1;
            }
        EXPECT_EQ(twice, 0);
        // Only the first case starts at u = 0. The skewed quad covers about 0.927 of the square,
        // some 2848 of 3072 texels, so the bound of 56 * 44 = 2464 leaves room at the border.
        if (uv[0].x == 0.0f)
            EXPECT_EQ(inside, 64 * 48) << "the full square covers every texel";
        else
            EXPECT_GT(inside, 56 * 44);
    }
}

TEST(PaintDeviceRaster, WorldPositionsInterpolateOnARotatedScaledQuad) {
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto mesh = Quad(uv);
    // The matrices multiply on the right, so a vertex is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(3, 1, -2));
    m = glm::rotate(m, glm::radians(30.0f), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(4, 1, 2));
    PaintDevice dev;
    Material mat(std::make_shared<WorldShader>());
    // World coordinates here go below 0 and above 1, which needs a float target.
    auto t = MakeTarget(32, 16, TargetFormat::Rgba32F);
    dev.DrawMesh(*t, *mesh, m, mat);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 32; ++i) {
            // Texels are sampled at their centres: column 0 of 32 is u = 0.5 / 32 = 0.015625. The
            // uvs equal the local x and z, so (u, 0, v) is the local point under the texel.
            const float u = (i + 0.5f) / 32, v = (j + 0.5f) / 16;
            const glm::vec3 expect = glm::vec3(m * glm::vec4(u, 0, v, 1));
            const float* p = t->Floats() + (static_cast<std::size_t>(j) * 32 + i) * 4;
            ASSERT_NEAR(p[0], expect.x, 1e-4) << i << "," << j;
            ASSERT_NEAR(p[1], expect.y, 1e-4);
            ASSERT_NEAR(p[2], expect.z, 1e-4);
        }
}

TEST(PaintDeviceRaster, BoxedKernelVisitsOnlyNearItsBoxAndMatchesAFullPass) {
    auto mesh = std::make_shared<Mesh>(Mesh::FlatGrid("floor", 20, 20, 20, 20, 0.01f));
    PaintDevice dev;
    auto disc = std::make_shared<DiscShader>();
    Material mat(disc);
    mat.SetVector(PropertyId("_Centre"), glm::vec4(2.3f, 0, -4.1f, 0));
    mat.SetFloat(PropertyId("_R"), 1.5f);
    auto boxed = MakeTarget(512, 512);
    dev.DrawMesh(*boxed, *mesh, glm::mat4(1.0f), mat);
    // Kept as a copy, because the statistics are reset before the second pass.
    const auto visited = dev.Stats().texelsVisited;
    // The same disc with no box stated visits everything.
    class Unboxed : public DiscShader {
        // Returning false means no box is stated, so box may stay unwritten and the device has to
        // shade the whole mesh.
        bool WorldBox(const Material&, WorldBoxXZ&) const override { return false; }
    };
    Material full(std::make_shared<Unboxed>());
    full.SetVector(PropertyId("_Centre"), glm::vec4(2.3f, 0, -4.1f, 0));
    full.SetFloat(PropertyId("_R"), 1.5f);
    auto ref = MakeTarget(512, 512);
    dev.ResetStats();
    dev.DrawMesh(*ref, *mesh, glm::mat4(1.0f), full);
    // Guards the comparison itself: the reference pass must have visited most of the 262144
    // texels, or the low count of the boxed pass would prove little.
    EXPECT_GT(dev.Stats().texelsVisited, 200000u);
    // ~25 texels per metre: the box is 3 m square, so about 5600 texels.
    EXPECT_LT(visited, 12000u);
    // Equal bytes show that the box cut nothing off the disc.
    EXPECT_EQ(std::memcmp(boxed->Bytes(), ref->Bytes(), boxed->ByteSize()), 0);
}

TEST(DrawList, RunsItsCommandsInOrderAtOnceAndCanBeReused) {
    PaintDevice dev;
    auto t = MakeTarget(4, 4);
    auto copy = MakeTarget(4, 4);
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto mesh = Quad(uv);
    auto mat = std::make_shared<Material>(std::make_shared<CountShader>());
    DrawList list("paint");
    list.SetTarget(t);
    // 0.5 is stored as 128, as 127.5 rounds up. The draw then adds 1, which gives the 129 expected
    // in the copy.
    list.Clear({0.5f, 0, 0, 0});
    list.DrawMesh(mesh, glm::mat4(1.0f), mat);
    list.Blit(t, copy);
    list.Clear({0, 0, 0, 0});
    dev.Execute(list);
    EXPECT_EQ(copy->Bytes()[0], 129) << "clear, then draw, then copy";
    EXPECT_EQ(t->Bytes()[0], 0) << "the last clear ran after the copy";
    list.ClearCommands();
    EXPECT_EQ(list.Size(), 0u);
    dev.Execute(list);
    EXPECT_EQ(copy->Bytes()[0], 129);
}

// A match's floor mesh goes when the match does; its rasterised rows must go with it, and the
// next mesh (at whatever address) draws exactly as on a fresh device.
TEST(DrawList, ARasterisedMeshIsForgottenWithItsLastHolder) {
    PaintDevice dev;
    PaintDevice fresh;
    auto mat = std::make_shared<Material>(std::make_shared<CountShader>());
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const glm::vec2 half[4] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
    // The mesh is moved into the list and the list dies on return. For a temporary mesh that
    // releases the last holder, so the device cannot find it alive on the next draw. The texels
    // are copied out because the target dies as well.
    auto draw = [&](PaintDevice& d, std::shared_ptr<const Mesh> mesh) {
        auto t = MakeTarget(8, 8);
        DrawList list("paint");
        list.SetTarget(t);
        list.DrawMesh(std::move(mesh), glm::mat4(1.0f), mat);
        d.Execute(list);
        return std::vector<std::uint8_t>(t->Bytes(), t->Bytes() + t->ByteSize());
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The two shapes alternate so that rows wrongly kept from the previous mesh would show:
        // the full square covers all 64 texels, the half one only 16.
        const auto drawn = draw(dev, Quad(round % 2 ? half : uv));
        // The entry of the mesh just let go stays until the next draw; none before it stays.
        EXPECT_EQ(dev.RasterCacheCount(), 1u);
        EXPECT_EQ(drawn, draw(fresh, Quad(round % 2 ? half : uv)));
    }
    std::shared_ptr<const Mesh> kept = Quad(uv);
    draw(dev, kept);
    draw(dev, Quad(half));
    // This draw drops the entry of the half quad, whose mesh is already gone, while the entry of
    // the mesh still held stays.
    draw(dev, kept);
    EXPECT_EQ(dev.RasterCacheCount(), 1u) << "the held mesh's entry alone";
}

TEST(ComputeProgram, FindsKernelsByNameAndDispatchesAtOnce) {
    auto prog = std::make_shared<ComputeProgram>("P");
    int calls = 0, groups = 0;
    // AddKernel returns the index that binding and dispatch use. The function runs once per
    // dispatch and receives the group counts, so 8, 8, 1 gives one call and 64 groups.
    const int k = prog->AddKernel("CSMain", [&](const KernelBindings& b, int gx, int gy, int gz) {
        ++calls;
        groups = gx * gy * gz;
        auto buf = b.Buffer(PropertyId("_Out"));
        buf->As<int>()[0] = b.Int(PropertyId("_N"));
    });
    EXPECT_EQ(prog->FindKernel("CSMain"), k);
    EXPECT_EQ(prog->FindKernel("Nope"), -1);
    EXPECT_FALSE(prog->HasKernel("Nope"));
    auto buf = std::make_shared<DeviceBuffer>(2, 4);
    // Values are bound to one kernel under a property id and must be set before the dispatch that
    // reads them.
    prog->SetBuffer(k, PropertyId("_Out"), buf);
    prog->SetInt(k, PropertyId("_N"), 42);
    // The kernel has finished when Dispatch returns, so its results can be checked without a tick.
    EXPECT_TRUE(prog->Dispatch(k, 8, 8, 1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(groups, 64);
    EXPECT_EQ(buf->As<int>()[0], 42);
    // Only one kernel was added, so index 5 does not exist and the dispatch is refused.
    EXPECT_FALSE(prog->Dispatch(5, 1, 1, 1));
    PaintDevice dev;
    dev.RegisterProgram(prog);
    EXPECT_EQ(dev.FindProgram("P"), prog);
    EXPECT_EQ(dev.FindProgram("Q"), nullptr);
}

TEST(Readback, CompletesAfterItsLatencyWithTheSnapshot) {
    for (int latency : {1, 3}) {
        SCOPED_TRACE(latency);
        PaintDevice dev;
        // Set before the request, so that the request waits this many frames.
        dev.SetReadbackLatency(latency);
        DeviceBuffer buf(1, 4);
        const int v[1] = {7};
        buf.SetData(std::span<const int>(v));
        auto req = dev.RequestReadback(buf);
        const int later[1] = {9};
        // Overwrites the buffer while the request is pending. Reading 7 later shows the data was
        // captured at the request and not at completion.
        buf.SetData(std::span<const int>(later));
        // Ticking within the same frame must not complete the request; only the frame count does.
        // With a latency of 3 it is still pending at frames +0, +1 and +2 and done at +3.
        for (int f = 0; f < latency; ++f) {
            dev.Tick();
            EXPECT_FALSE(req->Done()) << "frame +" << f;
            dev.AdvanceFrame();
        }
        dev.Tick();
        ASSERT_TRUE(req->Done());
        EXPECT_FALSE(req->HasError());
        EXPECT_EQ(req->As<int>()[0], 7) << "the data as it was at the request";
    }
}

TEST(Readback, InjectedFailureReportsAnErrorWithNoData) {
    PaintDevice dev;
    DeviceBuffer buf(4, 4);
    // The count is used up by the first request, so the second one succeeds.
    dev.FailNextReadbacks(1);
    auto bad = dev.RequestReadback(buf);
    auto good = dev.RequestReadback(buf);
    // No Tick is needed here: with the default latency, the outcome can be read right after the
    // frame advances.
    dev.AdvanceFrame();
    EXPECT_TRUE(bad->HasError());
    EXPECT_TRUE(bad->Data().empty());
    EXPECT_FALSE(good->HasError());
    EXPECT_EQ(good->Data().size(), 16u);
    int calls = 0;
    // The predicate is asked once per request, in order: call 1 is odd and passes, call 2 is even
    // and fails. A second question for the same request would shift this pattern.
    dev.SetReadbackFailurePredicate([&] { return ++calls % 2 == 0; });
    auto a = dev.RequestReadback(buf);
    auto b = dev.RequestReadback(buf);
    dev.AdvanceFrame();
    EXPECT_FALSE(a->HasError());
    EXPECT_TRUE(b->HasError());
}

TEST(Readback, CallbackIsCalledOnceAtTheTick) {
    PaintDevice dev;
    DeviceBuffer buf(1, 4);
    int calls = 0;
    // The returned handle is dropped at once, so the device itself must keep the request alive
    // until the callback has run.
    dev.RequestReadback(buf, [&](ReadbackRequest& r) {
        ++calls;
        EXPECT_TRUE(r.Done());
    });
    dev.Tick();
    EXPECT_EQ(calls, 0);
    dev.AdvanceFrame();
    dev.Tick();
    // The further ticks and the next frame must not call back again for a request already
    // completed.
    dev.Tick();
    dev.AdvanceFrame();
    dev.Tick();
    EXPECT_EQ(calls, 1);
}

TEST(PaintDeviceGlobals, KeepValuesByName) {
    PaintDevice dev;
    auto t = MakeTarget(1, 1);
    dev.SetGlobalTexture("_Shadow", t);
    dev.SetGlobalVector("_V", {1, 2, 3, 4});
    dev.SetGlobalFloat("_F", 0.5f);
    EXPECT_EQ(dev.GlobalTexture("_Shadow"), t);
    EXPECT_EQ(dev.GlobalVector("_V").z, 3.0f);
    EXPECT_EQ(dev.GlobalFloat("_F"), 0.5f);
    EXPECT_EQ(dev.GlobalTexture("_Other"), nullptr);
    // Globals do not keep a texture alive. Once its last owner lets go, the name gives null, just
    // like one that was never set.
    t.reset();
    EXPECT_EQ(dev.GlobalTexture("_Shadow"), nullptr);
}

TEST(Png, WrittenTargetLoadsBackTexelForTexel) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("paint_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    auto t = MakeTarget(5, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            // Red grows along the columns and green along the rows, and 5 x 3 is not square, so a
            // flipped or transposed image cannot pass.
            const float c[4] = {i / 4.0f, j / 2.0f, 0.2f, 1.0f};
            t->WriteTexel(i, j, c);
        }
    const std::string path = (dir / "t.png").string();
    std::string err;
    ASSERT_TRUE(WritePng(*t, path, &err)) << err;
    auto img = LoadPng(path, &err);
    ASSERT_TRUE(img) << err;
    ASSERT_EQ(img->Width(), 5);
    ASSERT_EQ(img->Height(), 3);
    // The sizes are asserted first, because the comparison reads the source's byte count from both
    // images.
    EXPECT_EQ(std::memcmp(img->Bytes(), t->Bytes(), t->ByteSize()), 0);

    auto f = MakeTarget(2, 1, TargetFormat::Rgba32F);
    // Out-of-range floats are clamped on writing: 2 becomes 255 and -1 becomes 0, while 0.5 rounds
    // up to 128.
    const float over[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    f->WriteTexel(0, 0, over);
    ASSERT_TRUE(WritePng(*f, path, &err)) << err;
    img = LoadPng(path, &err);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Bytes()[0], 255);
    EXPECT_EQ(img->Bytes()[1], 0);
    EXPECT_EQ(img->Bytes()[2], 128);

    // The folder does not exist and is not created for the caller. Both failing calls must name
    // the path in the error text.
    EXPECT_FALSE(WritePng(*t, (dir / "missing" / "x.png").string(), &err));
    EXPECT_NE(err.find("missing"), std::string::npos);
    EXPECT_FALSE(LoadPng((dir / "none.png").string(), &err));
    EXPECT_NE(err.find("none.png"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(HostImage, ReadsARectangleOfATargetAtAnOffset) {
    auto t = MakeTarget(8, 8);
    const float c[4] = {1, 0.5f, 0, 1};
    t->WriteTexel(3, 4, c);
    HostImage img(3, 3);
    // The source rectangle from (2, 3) to (5, 6) has exclusive ends, so it fills this 3 x 3 image
    // exactly.
    ASSERT_TRUE(img.ReadPixels(*t, {2, 3, 5, 6}, 0, 0));
    const auto px = img.GetPixels();
    // (3,4) lands at (1,1): index 4 of 9.
    EXPECT_EQ(px[4 * 4 + 0], 1.0f);
    // The target holds bytes, so 0.5 was stored as 128 and comes back as 128 / 255, about 0.502.
    EXPECT_NEAR(px[4 * 4 + 1], 128 / 255.0f, 1e-6);
    EXPECT_EQ(px[0], 0.0f);
    // A released target has no texels to read, so ReadPixels reports failure.
    t->Release();
    EXPECT_FALSE(img.ReadPixels(*t, {0, 0, 1, 1}, 0, 0));
}

}  // namespace
}  // namespace eng
