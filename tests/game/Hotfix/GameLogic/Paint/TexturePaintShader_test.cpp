/*
 * Tests the paint shader by drawing a floor mesh into a mask and reading the mask's bytes, and
 * tests the brush map that tells whether a block of brush texels is uniform. Circle and Rect set
 * the material's stamp properties and issue one draw. The shader combines the stamp with the
 * support texture, which stays clear here, so the red byte shows the stamp's cover directly.
 * Expected results are worked out from texel centres in world space or, for the brush map, by
 * visiting each texel of the rectangle.
 */
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintBrushMap.h"
#include "engine/paint/paint_device.h"

namespace Marrowfen::Quillory {
namespace {

using eng::PropertyId;

// A 10 x 10 m floor on a 200 x 200 target (20 texels per metre), no UV inset, so texel (i, j)
// has its centre at world x = -5 + (i + 0.5) / 20, z = -5 + (j + 0.5) / 20.
class TexturePaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("floor", 10, 10, 10, 10));
        // Mask and support are separate targets: draws write the mask while the shader reads the
        // support. The support is never written, so stamps do not build up on one another.
        mask = Target(200);
        support = Target(200);
        brush = Target(8);
        // A fully white, opaque brush leaves the cover unchanged, so the shape, hardness and
        // strength alone decide the result.
        const float full[4] = {1, 1, 1, 1};
        brush->Fill(full);
        mat = std::make_unique<eng::Material>(std::make_shared<TexturePaintShader>());
        mat->SetTexture(PropertyId("_MainTex"), support);
        mat->SetTexture(PropertyId("_BrushTex"), brush);
        mat->SetColor(PropertyId("_PainterColor"), {1, 0, 0, 1});
        mat->SetFloat(PropertyId("_Strength"), 1);
        mat->SetFloat(PropertyId("_Hardness"), 1);
        mat->SetFloat(PropertyId("_LengthRatio"), 1);
    }
    static eng::TargetPtr Target(int n) {
        auto t = eng::RenderTarget::Make(
            {n, n, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "t"});
        t->Create();
        return t;
    }
    // Leaves strength and hardness as they were last set on the material. SetUp gives both as 1, a
    // hard stamp at full cover.
    void Circle(glm::vec3 p, float r) {
        mat->SetInt(PropertyId("_GraphType"), 0);
        mat->SetVector(PropertyId("_PainterPosition"), glm::vec4(p, 0));
        mat->SetFloat(PropertyId("_Radius"), r);
        device.DrawMesh(*mask, *mesh, glm::mat4(1.0f), *mat);
    }
    // The position is the middle of the rectangle's near edge, not its centre. The angle is a
    // bearing in degrees, with 0 towards +z and 90 towards +x.
    void Rect(glm::vec3 p, float length, float width, float angle) {
        mat->SetInt(PropertyId("_GraphType"), 1);
        mat->SetVector(PropertyId("_PainterPosition"), glm::vec4(p, 0));
        mat->SetFloat(PropertyId("_Length"), length);
        mat->SetFloat(PropertyId("_Width"), width);
        mat->SetFloat(PropertyId("_RotationAngle"), angle);
        device.DrawMesh(*mask, *mesh, glm::mat4(1.0f), *mat);
    }
    static glm::vec2 World(int i, int j) { return {-5 + (i + 0.5f) / 20, -5 + (j + 0.5f) / 20}; }
    // Rows are 200 texels of 4 bytes each, so texel (120, 100) starts at byte (100 * 200 + 120) *
    // 4 = 80480. Index 0 of the result is red.
    const std::uint8_t* Texel(int i, int j) const {
        return mask->Bytes() + (static_cast<std::size_t>(j) * 200 + i) * 4;
    }

    eng::PaintDevice device;
    std::shared_ptr<eng::Mesh> mesh;
    eng::TargetPtr mask, support, brush;
    std::unique_ptr<eng::Material> mat;
};

TEST_F(TexturePaintTest, CirclePaintsExactlyTheTexelsWithinItsRadius) {
    // An off-grid centre avoids a symmetric pattern. Its height of 0.4 above the floor must not
    // matter, as the distance below uses x and z alone.
    const glm::vec3 p(1.13f, 0.4f, -0.77f);
    const float r = 1.2f;
    Circle(p, r);
    int painted = 0;
    for (int j = 0; j < 200; ++j)
        for (int i = 0; i < 200; ++i) {
            const glm::vec2 w = World(i, j);
            const float d = std::hypot(w.x - p.x, w.y - p.z);
            if (std::abs(d - r) < 1e-4f)
                continue;  // too close to the rim to call in float
            const bool in = d < r;
            ASSERT_EQ(Texel(i, j)[0] == 255, in) << i << "," << j;
            painted += in;
        }
    // The disc covers about 4.52 square metres at 400 texels each, so about 1810 texels. This
    // count guards against both sides of the comparison above being empty.
    EXPECT_NEAR(painted, 3.14159 * r * r * 400, 60);
}

TEST_F(TexturePaintTest, RectangleStartsAtThePositionAndTurnsWithTheBearing) {
    // Bearing 90: reaching toward +x from the position.
    Rect({0, 0, 0}, 2.0f, 0.5f, 90.0f);
    const auto at = [&](float x, float z) {
        return Texel(static_cast<int>((x + 5) * 20), static_cast<int>((z + 5) * 20))[0];
    };
    EXPECT_EQ(at(1.0f, 0.0f), 255);
    EXPECT_EQ(at(1.9f, 0.1f), 255);
    EXPECT_EQ(at(-1.0f, 0.0f), 0) << "nothing behind the position";
    EXPECT_EQ(at(2.3f, 0.0f), 0) << "nothing past the length";
    EXPECT_EQ(at(1.0f, 0.4f), 0) << "nothing past half the width";
    EXPECT_EQ(at(0.0f, 1.0f), 0) << "bearing 0 would go to +z";
}

TEST_F(TexturePaintTest, HardnessAndStrengthGiveTheRoundedPartialCover) {
    // Hardness is the share of the radius that keeps full cover, and the rest fades to the rim.
    // With hardness 0.5 and radius 2 the core ends at 1, so distance 1.5 is halfway through the
    // fade and gives 127.5, stored as 128.
    struct Case {
        const char* name;
        float hardness, strength, distance;  // distance from the centre, radius 2
        std::uint8_t expected;               // red byte over a clear support
    };
    const Case cases[] = {
        {"hard, full strength", 1, 1, 1.0f, 255},
        {"hard, half strength", 1, 0.5f, 1.0f, 128},  // 127.5 rounds up
        {"soft edge halfway", 0, 1, 1.0f, 128},       // e = 0.5
        {"soft edge, hardness 0.5, inside the core", 0.5f, 1, 0.5f, 255},
        {"soft edge, hardness 0.5, three quarters out", 0.5f, 1, 1.5f, 128},
        {"strength above 1 clamps", 1, 3, 1.0f, 255},
        {"zero strength", 1, 0, 1.0f, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears the previous case's stamp, so the byte read below belongs to this case.
        mask->Fill(std::array<float, 4>{0, 0, 0, 0}.data());
        mat->SetFloat(PropertyId("_Hardness"), tc.hardness);
        mat->SetFloat(PropertyId("_Strength"), tc.strength);
        // A texel centre at exactly `distance` along +x from the stamp.
        const glm::vec2 w = World(120, 100);
        Circle({w.x - tc.distance, 0, w.y}, 2.0f);
        EXPECT_EQ(Texel(120, 100)[0], tc.expected);
    }
}

// Covers a centre that is not a number and an infinite radius. SetUp does not write to the mask,
// so any dirty rectangle here would come from one of these two draws.
TEST_F(TexturePaintTest, NonFiniteStampChangesNothing) {
    Circle({NAN, 0, 0}, 1.0f);
    Circle({0, 0, 0}, INFINITY);
    EXPECT_FALSE(mask->TakeDirtyRect().has_value());
    for (int k = 0; k < 200 * 200 * 4; k += 4)
        ASSERT_EQ(mask->Bytes()[k], 0);
}

// A brush map's answer for a rectangle against every texel in it, over brushes of several sizes
// whose alpha lies in a disc, in blocks with partial alpha, and in stripes.
TEST(PaintBrushMapTest, UniformAgreesWithEveryTexelOfTheRectangle) {
    struct Case {
        int w, h, pattern;
    };
    // The sizes include one texel, sides that are not powers of two, and both wide and tall
    // brushes, so edges and partly filled blocks are exercised.
    const Case cases[] = {{128, 128, 0}, {37, 21, 1}, {19, 64, 2}, {8, 8, 1}, {1, 1, 0}, {9, 3, 2}};
    // A fixed seed gives the same rectangles on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        auto brush = eng::RenderTarget::Make(
            {c.w, c.h, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "brush"});
        brush->Create();
        std::vector<int> alpha(static_cast<std::size_t>(c.w) * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Pattern 0 is a disc with a radius of 0.45 times the width. Pattern 1 uses blocks
                // of 5 x 7 texels: (0, 0) is 255, (5, 0) is 0 and (5, 7) is 128. Pattern 2 has
                // stripes 3 texels wide, starting with a transparent one.
                int a = 0;
                if (c.pattern == 0)
                    a = std::hypot(x + 0.5 - c.w / 2.0, y + 0.5 - c.h / 2.0) < c.w * 0.45 ? 255 : 0;
                else if (c.pattern == 1)
                    a = std::array{255, 0, 128}[static_cast<std::size_t>((x / 5 + y / 7) % 3)];
                else
                    a = (x / 3) % 2 ? 255 : 0;
                alpha[static_cast<std::size_t>(y) * c.w + x] = a;
                const float rgba[4] = {1, 1, 1, static_cast<float>(a) / 255.0f};
                brush->WriteTexel(x, y, rgba);
            }
        // Built after the brush is completely written, so the map describes the same alpha values
        // as the array.
        const PaintBrushMap map(*brush);
        for (int k = 0; k < 4000; ++k) {
            // Half of them small, as the kernel's blocks mostly are.
            const auto span = [&](int n, bool small) {
                // Both ends are inclusive and returned in ascending order. A small span covers at
                // most 12 texels and is cut at the edge: with n 37, start 30 and an addition of
                // 11, the end is 36 and not 41.
                int a = static_cast<int>(rng() % static_cast<unsigned>(n));
                int b = small ? std::min(n - 1, a + static_cast<int>(rng() % 12))
                              : static_cast<int>(rng() % static_cast<unsigned>(n));
                return std::pair{std::min(a, b), std::max(a, b)};
            };
            const bool small = k % 2 == 0;
            const auto [c0, c1] = span(c.w, small);
            const auto [r0, r1] = span(c.h, small);
            bool all255 = true, all0 = true;
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) {
                    all255 = all255 && alpha[static_cast<std::size_t>(y) * c.w + x] == 255;
                    all0 = all0 && alpha[static_cast<std::size_t>(y) * c.w + x] == 0;
                }
            // Only fully opaque and fully transparent rectangles count as uniform. A rectangle
            // filled entirely with 128 still has to give -1, the same answer as a mixed one.
            const int want = all255 ? 255 : all0 ? 0 : -1;
            ASSERT_EQ(map.Uniform(c0, c1, r0, r1), want)
                << c.w << " x " << c.h << " brush, columns " << c0 << ".." << c1 << ", rows " << r0
                << ".." << r1;
        }
    }
}

}  // namespace
}  // namespace Marrowfen::Quillory
