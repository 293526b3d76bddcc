#include "Hotfix/Guide/GuideMaskDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace D = Marrowfen::Quillory::GuideMaskDrawing;
using eng::ui::Rect;

constexpr int W = 64;
constexpr int H = 40;
const eng::Color kHole{1.f, 1.f, 1.f, 0.f};
const eng::Color kMask{0.f, 0.f, 0.f, 0.7f};

// A mask image of W x H with one hole drawn; true where a pixel got the hole's colour.
std::vector<bool> Drawn(const Rect& hole, float rotation) {
    std::vector<std::uint8_t> px(W * H * 4);
    D::Fill(px.data(), W * H, kMask);
    D::DrawHole(px.data(), W, H, hole, rotation, kHole);
    std::vector<bool> in(W * H);
    for (int i = 0; i < W * H; ++i)
        in[i] = px[i * 4 + 3] == 0;
    return in;
}

struct Block {
    int x0, y0, x1, y1;  // first and one-past-last column and row
};

Block Bounds(const std::vector<bool>& in) {
    Block b{W, H, 0, 0};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (in[y * W + x]) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

TEST(GuideMaskDrawing, AnUnturnedHoleRoundsHalvesToEvenAndIsClippedToTheTexture) {
    struct Case {
        Rect hole;
        Block expected;
    };
    const Case cases[] = {
        {{10.5f, 4.f, 6.f, 3.f}, {10, 4, 16, 7}},
        {{11.5f, 4.f, 6.f, 3.f}, {12, 4, 18, 7}},
        {{10.4f, 4.6f, 5.5f, 2.5f}, {10, 5, 16, 7}},
        // Partly off screen: clipped on every side.
        {{-5.f, -3.f, 10.f, 8.f}, {0, 0, 10, 8}},
        {{60.f, 36.f, 20.f, 20.f}, {60, 36, 64, 40}},
        // Wholly off screen to the left: x clamps to 0 and the width to what is left of it.
        {{-30.f, 2.f, 10.f, 2.f}, {0, 2, 10, 4}},
    };
    for (const Case& c : cases) {
        const Block b = Bounds(Drawn(c.hole, 0.f));
        EXPECT_EQ(b.x0, c.expected.x0) << c.hole.x;
        EXPECT_EQ(b.y0, c.expected.y0) << c.hole.y;
        EXPECT_EQ(b.x1, c.expected.x1) << c.hole.x;
        EXPECT_EQ(b.y1, c.expected.y1) << c.hole.y;
    }
}

TEST(GuideMaskDrawing, ATurnedHoleFillsExactlyThePixelsTheMembershipTestAccepts) {
    const Rect hole{20.f, 10.f, 16.f, 8.f};
    const auto in = Drawn(hole, 30.f);
    int count = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool member =
                D::InHole({static_cast<float>(x), static_cast<float>(y)}, hole, 30.f);
            EXPECT_EQ(in[y * W + x], member) << x << "," << y;
            count += member;
        }
    // About the hole's area.
    EXPECT_NEAR(count, 16 * 8, 20);
    // The turned corner reaches beyond the unturned box.
    EXPECT_TRUE(
        D::InHole({28.f + 7.f * std::cos(0.5236f), 14.f + 7.f * std::sin(0.5236f)}, hole, 30.f));
    EXPECT_FALSE(D::InHole({36.f, 10.5f}, hole, 30.f));
}

TEST(GuideMaskDrawing, MembershipIsHalfOpenWithoutRotation) {
    const Rect hole{10.f, 20.f, 5.f, 4.f};
    EXPECT_TRUE(D::InHole({10.f, 20.f}, hole, 0.f));
    EXPECT_TRUE(D::InHole({14.99f, 23.99f}, hole, 0.f));
    EXPECT_FALSE(D::InHole({15.f, 21.f}, hole, 0.f));
    EXPECT_FALSE(D::InHole({11.f, 24.f}, hole, 0.f));
    EXPECT_FALSE(D::InHole({9.99f, 21.f}, hole, 0.f));
}

TEST(GuideMaskDrawing, TheTipGoesBelowAnUpperHoleAboveALowerOneAndBesideOneAtTheMiddle) {
    struct Case {
        Rect hole;
        glm::vec2 tip;
    };
    // Screen 1000 x 600: the middle is y 300, x 500.
    const Case cases[] = {
        {{100.f, 400.f, 200.f, 100.f}, {200.f, 280.f}},  // upper half: 120 below its lower edge
        {{100.f, 50.f, 200.f, 100.f}, {200.f, 170.f}},   // lower half: 20 above its upper edge
        {{600.f, 250.f, 200.f, 100.f}, {380.f, 300.f}},  // middle, right: 220 left of it
        {{100.f, 250.f, 200.f, 100.f}, {320.f, 300.f}},  // middle, left: 20 right of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(D::TipPoint(c.hole, 1000, 600), c.tip) << c.hole.x << "," << c.hole.y;
    // Half the size in whole pixels, rounded down: 301 / 2 is 150.
    EXPECT_EQ(D::TipPoint({0.f, 100.f, 10.f, 100.f}, 1000, 301), glm::vec2(30.f, 150.f));
}

TEST(GuideMaskDrawing, TheHoleSpansTheCornersWidenedHalfOnEachSide) {
    const Rect r = D::HoleAround(
        {glm::vec2{10.f, 20.f}, {10.f, 60.f}, {110.f, 60.f}, {110.f, 20.f}}, {20.f, 10.f});
    EXPECT_EQ(r, (Rect{0.f, 15.f, 120.f, 50.f}));
}

}  // namespace
