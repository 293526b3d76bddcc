// The UI draw list: order, geometry, colours, clips and glyphs, without a GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/events.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using eng::ui::Image;
using eng::ui::LocalVertex;
using eng::ui::Rect;

// A frame covering its whole 64 by 64 texture, with borders 10 wide at the sides and 20 high at
// top and bottom. The unequal sizes let a test tell a mix-up of the axes.
std::shared_ptr<eng::ui::Sprite> SlicedSprite() {
    auto sprite = std::make_shared<eng::ui::Sprite>();
    sprite->name = "frame";
    sprite->texture = std::make_shared<eng::ui::CpuTexture>("frame", 64, 64);
    sprite->rect = {0.f, 0.f, 64.f, 64.f};
    sprite->border = {10.f, 20.f, 10.f, 20.f};
    return sprite;
}

// The smallest rectangle holding every vertex.
Rect Bounds(const std::vector<LocalVertex>& v) {
    // Starts inverted, so the first vertex replaces both corners. An empty list stays inverted and
    // gives a negative size.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& p : v) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Sums half the cross product of two edges for each three vertices. The absolute value makes
// winding irrelevant, and overlapping triangles count twice, so overlap shows up as too large an
// area.
float Area(const std::vector<LocalVertex>& v) {
    float area = 0.f;
    // Adding 2 to i rather than subtracting from the unsigned size keeps an empty list from
    // wrapping around; it gives area 0.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 a = v[i + 1].position - v[i].position;
        const glm::vec2 b = v[i + 2].position - v[i].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

class DrawListTest : public UiTest {};

// Borders that do not fit are scaled down on their own axis. In a 10 by 20 rectangle the side
// borders need 20 and get 5 each, and the others need 40 and get 10 each: two columns by two rows,
// 4 quads. At 10 by 100 only the columns shrink, leaving two by three, 6 quads.
TEST_F(DrawListTest, SlicedImagesAreNineQuadsWhoseBordersShrinkInSmallRectangles) {
    auto& canvas = MakeCanvas("C");
    Image& image = MakeImage(canvas.GetObject(), "I", {0, 0}, {100, 100});
    image.SetSprite(SlicedSprite());
    image.SetKind(Image::Kind::Sliced);
    struct Case {
        Rect rect;
        float leftColumn;  // width of the left border's quads
        float bottomRow;
        std::size_t quads;  // shrunk borders leave no middle
    };
    for (const Case& c : {Case{{0, 0, 100, 100}, 10.f, 20.f, 9}, Case{{0, 0, 10, 20}, 5.f, 10.f, 4},
                          Case{{0, 0, 10, 100}, 5.f, 20.f, 6}}) {
        const auto v = eng::ui::ImageGeometry(image, c.rect);
        // Two triangles a quad, six vertices. Stops the test on a mismatch, because the lines
        // below index into the list.
        ASSERT_EQ(v.size(), c.quads * 6u) << c.rect.width;
        EXPECT_EQ(Bounds(v), c.rect);
        // The first quad is the lower-left corner, its UV the border's share of the texture.
        const Rect corner = Bounds({v.begin(), v.begin() + 6});
        EXPECT_FLOAT_EQ(corner.width, c.leftColumn);
        EXPECT_FLOAT_EQ(corner.height, c.bottomRow);
        // The texture share stays at the full border even when the quad is shrunk, so the corner
        // is squeezed and not cropped. v[2] is the corner of the first quad away from the
        // rectangle's origin.
        EXPECT_FLOAT_EQ(v[2].uv.x, 10.f / 64.f);
        EXPECT_FLOAT_EQ(v[2].uv.y, 20.f / 64.f);
    }
}

// Origin 0 fills from the left or bottom, origin 1 from the right or top. With 0.7 of a height of
// 50, the fill is 35 high and starts at 0 or at 15.
TEST_F(DrawListTest, FilledImagesCoverTheirAmountFromTheirOrigin) {
    auto& canvas = MakeCanvas("C");
    Image& image = MakeImage(canvas.GetObject(), "I", {0, 0}, {100, 100});
    image.SetKind(Image::Kind::Filled);
    // Passed straight to ImageGeometry and unlike the image's own 100 by 100 box, so the result
    // has to follow the argument.
    const Rect rect{0, 0, 100, 50};
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect covered;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.3f, {0, 0, 30, 50}},
        {Image::FillMethod::Horizontal, 1, 0.3f, {70, 0, 30, 50}},
        {Image::FillMethod::Vertical, 0, 0.7f, {0, 0, 100, 35}},
        {Image::FillMethod::Vertical, 1, 0.7f, {0, 15, 100, 35}},
    };
    for (const Case& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.amount);
        const auto v = eng::ui::ImageGeometry(image, rect);
        const Rect got = Bounds(v);
        EXPECT_NEAR(got.x, c.covered.x, 1e-4f) << c.origin;
        EXPECT_NEAR(got.y, c.covered.y, 1e-4f) << c.origin;
        EXPECT_NEAR(got.width, c.covered.width, 1e-4f) << c.origin;
        EXPECT_NEAR(got.height, c.covered.height, 1e-4f) << c.origin;
        // The texture is cropped with the shape and not squeezed into it: filled from the right by
        // 0.3, the first vertex at x 70 has u 0.7.
        EXPECT_NEAR(v[0].uv.x, c.covered.x / 100.f, 1e-5f);
    }
}

TEST_F(DrawListTest, RadialFillsAreFansCutAtTheirAmountsAngle) {
    auto& canvas = MakeCanvas("C");
    Image& image = MakeImage(canvas.GetObject(), "I", {0, 0}, {100, 100});
    image.SetKind(Image::Kind::Filled);
    const Rect square{0, 0, 100, 100};
    struct Case {
        Image::FillMethod method;
        float amount;
        // Radial180 at 0.25 turns 45 degrees from a mid-edge and cuts a triangle with legs 50 and
        // 50: 1250 of 10000, or 0.125. Radial90 at 0.25 turns 22.5 degrees from a corner, reaching
        // 100 * tan(22.5) = 41.42 along the far edge: 2071 of 10000.
        float areaShare;  // of the square
    };
    // A fan from the centre, a mid-edge or a corner covers the square in proportion to its
    // angle only at the diagonals and edges: the cases pick amounts where it does.
    const Case cases[] = {
        {Image::FillMethod::Radial360, 0.f, 0.f},
        {Image::FillMethod::Radial360, 0.25f, 0.25f},
        {Image::FillMethod::Radial360, 0.5f, 0.5f},
        {Image::FillMethod::Radial360, 1.f, 1.f},
        {Image::FillMethod::Radial180, 0.f, 0.f},
        {Image::FillMethod::Radial180, 0.25f, 0.125f},
        {Image::FillMethod::Radial180, 0.5f, 0.5f},
        {Image::FillMethod::Radial180, 1.f, 1.f},
        {Image::FillMethod::Radial90, 0.25f, 0.2071f},
        {Image::FillMethod::Radial90, 0.5f, 0.5f},
        {Image::FillMethod::Radial90, 1.f, 1.f},
    };
    // A square looks the same from each side and in both directions, so one expected share serves
    // all eight combinations of origin and direction.
    for (const Case& c : cases)
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false}) {
                image.SetFillMethod(c.method);
                image.SetFillAmount(c.amount);
                image.SetFillOrigin(origin);
                image.SetFillClockwise(clockwise);
                const auto v = eng::ui::ImageGeometry(image, square);
                // An amount of 0 may give no vertices at all; Area is 0 for those too.
                EXPECT_NEAR(Area(v), c.areaShare * 10000.f, 1.f)
                    << static_cast<int>(c.method) << " origin " << origin << " amount " << c.amount
                    << " cw " << clockwise;
            }

    // The fan's cut edge: a quarter of a full turn from the bottom, clockwise, ends on the
    // left edge's middle (clockwise from straight down turns toward the left).
    image.SetFillMethod(Image::FillMethod::Radial360);
    image.SetFillOrigin(0);
    image.SetFillClockwise(true);
    image.SetFillAmount(0.25f);
    const auto v = eng::ui::ImageGeometry(image, square);
    ASSERT_FALSE(v.empty());
    // In the first triangle v[0] is the fan's centre, so v[1] is where the sweep starts: the
    // middle of the bottom edge. The list's last vertex is where it ends.
    EXPECT_NEAR(v[1].position.x, 50.f, 1e-3f);
    EXPECT_NEAR(v[1].position.y, 0.f, 1e-3f);
    EXPECT_NEAR(v.back().position.x, 0.f, 1e-3f);
    EXPECT_NEAR(v.back().position.y, 50.f, 1e-3f);
}

// Sort order decides between canvases and sibling order within one. Plain is created last but has
// order 2, so its D comes between B of Low (0) and C of High (5).
TEST_F(DrawListTest, CanvasesComeBottomFirstInTheHitTestOrderOverEveryCanvas) {
    auto& low = MakeCanvas("Low", 0);
    auto& high = MakeCanvas("High", 5);
    MakeImage(low.GetObject(), "A", {0, 0}, {10, 10});
    MakeImage(low.GetObject(), "B", {0, 0}, {10, 10});
    MakeImage(high.GetObject(), "C", {0, 0}, {10, 10});
    // No hit tester: still drawn, in the same order.
    auto& plain = MakeCanvas("Plain", 2);
    plain.GetObject().GetComponent<eng::ui::CanvasHitTester>()->SetEnabled(false);
    MakeImage(plain.GetObject(), "D", {0, 0}, {10, 10});
    Step();
    std::vector<std::string> order;
    for (const auto& canvas : eng::ui::BuildDrawList())
        for (const auto& item : canvas.items)
            order.push_back(item.graphic->GetObject().Name());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "D", "C"}));
    // Without the unhit canvas it is the hit order reversed.
    std::vector<std::string> hits;
    // The hits come topmost first; inserting each at the front turns them round for comparison
    // with the drawing order.
    for (const auto& hit : eng::ui::GraphicsTopFirst())
        hits.insert(hits.begin(), hit.graphic->GetObject().Name());
    EXPECT_EQ(hits, (std::vector<std::string>{"A", "B", "C"}));
}

// Only one of the four images is drawn: the others have a disabled component, a colour with zero
// alpha and an inactive object. The boxes carrying the masks and groups have no graphic and add no
// items.
TEST_F(DrawListTest, HiddenGraphicsAreAbsentGroupAlphasMultiplyAndMasksIntersect) {
    auto& canvas = MakeCanvas("C");
    eng::GameObject& outer = MakeBox(canvas.GetObject(), "Outer", {0, 0}, {200, 200});
    outer.AddComponent<eng::ui::RectMask>();
    outer.AddComponent<eng::ui::CanvasGroup>().alpha = 0.5f;
    eng::GameObject& inner = MakeBox(outer, "Inner", {100, 0}, {200, 100});
    inner.AddComponent<eng::ui::RectMask>();
    inner.AddComponent<eng::ui::CanvasGroup>().alpha = 0.5f;
    Image& shown = MakeImage(inner, "Shown", {0, 0}, {50, 50});
    shown.SetColor({1, 0, 0, 0.8f});
    MakeImage(inner, "Disabled", {0, 0}, {50, 50}).SetEnabled(false);
    MakeImage(inner, "Clear", {0, 0}, {50, 50}).SetColor({1, 1, 1, 0});
    MakeImage(inner, "Inactive", {0, 0}, {50, 50}).GetObject().SetActive(false);
    Step();
    const auto draws = eng::ui::BuildDrawList();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].items.size(), 1u);
    const auto& item = draws[0].items[0];
    EXPECT_EQ(item.graphic, &shown);
    // Both nested groups count: 0.5 * 0.5 leaves a quarter of the image's own 0.8.
    EXPECT_FLOAT_EQ(item.vertices[0].color.a, 0.8f * 0.25f);
    ASSERT_TRUE(item.clipped);
    // Outer spans x 860..1060, inner 960..1160: their overlap.
    EXPECT_FLOAT_EQ(item.clip.x, 960.f);
    EXPECT_FLOAT_EQ(item.clip.width, 100.f);
    // The inner mask is the shorter one, 100 high around the screen's centre at 540, and lies
    // wholly within the outer one's 440 to 640.
    EXPECT_FLOAT_EQ(item.clip.y, 490.f);
    EXPECT_FLOAT_EQ(item.clip.height, 100.f);
}

TEST_F(DrawListTest, AButtonsTintMultipliesItsTargetGraphic) {
    auto& canvas = MakeCanvas("C");
    eng::ui::Button& button = MakeButton(canvas.GetObject(), "B", {0, 0}, {50, 50});
    button.GetObject().GetComponent<Image>()->SetColor({0.5f, 1.f, 1.f, 1.f});
    // Puts the button in its disabled state, whose tint the vertices should then carry on top of
    // the image's own colour.
    button.SetInteractable(false);
    Step();
    const auto draws = eng::ui::BuildDrawList();
    // Access through at() makes an empty list throw and fail the test, where plain indexing would
    // read out of bounds.
    const auto& color = draws.at(0).items.at(0).vertices.at(0).color;
    EXPECT_FLOAT_EQ(color.r, 0.5f * button.disabledColor.r);
    EXPECT_FLOAT_EQ(color.a, button.disabledColor.a);
}

// A material's texture offset moves every UV of its graphic and makes the texture repeat;
// a graphic without one, or sharing nothing with it, keeps its UVs clamped.
TEST_F(DrawListTest, AMaterialsTextureOffsetShiftsTheUvsAndRepeatsTheTexture) {
    auto& canvas = MakeCanvas("C");
    eng::GameObject& o = MakeBox(canvas.GetObject(), "Raw", {0, 0}, {100, 100});
    auto& raw = o.AddComponent<eng::ui::RawImage>();
    raw.SetTexture(std::make_shared<eng::ui::CpuTexture>("pattern", 8, 8));
    // Two repeats across and one up, so the shifted range can be told from a plain 0 to 1.
    raw.SetUvRect({0.f, 0.f, 2.f, 1.f});
    Image& plain = MakeImage(canvas.GetObject(), "Plain", {0, 0}, {50, 50});
    Image& sprite = MakeImage(canvas.GetObject(), "Sprite", {0, 0}, {50, 50});
    sprite.SetSprite(SlicedSprite());
    auto material = std::make_shared<eng::ui::UiMaterial>("scroll");
    material->SetMainTextureOffset({0.25f, -0.5f});
    raw.SetMaterial(material);
    // Shared with the raw image, while the plain image between them in drawing order has none. A
    // repeat flag carried over from one item to the next would show there.
    sprite.SetMaterial(material);
    Step();
    const auto draws = eng::ui::BuildDrawList();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].items.size(), 3u);
    const auto& shifted = draws[0].items[0];
    EXPECT_TRUE(shifted.repeat);
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& v : shifted.vertices) {
        lo = glm::min(lo, v.uv);
        hi = glm::max(hi, v.uv);
    }
    // The rectangle's 0 to 2 and 0 to 1 plus the offset. These numbers are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(lo, glm::vec2(0.25f, -0.5f));
    EXPECT_EQ(hi, glm::vec2(2.25f, 0.5f));
    EXPECT_EQ(draws[0].items[1].graphic, &plain);
    EXPECT_FALSE(draws[0].items[1].repeat);
    EXPECT_TRUE(draws[0].items[2].repeat);
    EXPECT_FLOAT_EQ(draws[0].items[2].vertices[0].uv.x, 0.25f);

    raw.SetMaterial(nullptr);
    // Built without another Step: removing the material has to take effect in the very next list.
    const auto again = eng::ui::BuildDrawList();
    EXPECT_FALSE(again[0].items[0].repeat);
    EXPECT_FLOAT_EQ(again[0].items[0].vertices[0].uv.x, 0.f);
}

TEST_F(DrawListTest, PlacedGlyphsOfALabelSpanItsPreferredWidth) {
    auto& canvas = MakeCanvas("C");
    // The first text takes several bytes a character in UTF-8, the second one byte, so counting
    // bytes instead of characters would fail on the first.
    for (const char* text : {"碎片不足", "Victory"}) {
        eng::GameObject& o = MakeBox(canvas.GetObject(), text, {0, 0}, {400, 60});
        auto& label = o.AddComponent<eng::ui::Label>();
        label.SetText(text);
        label.SetFontSize(30);
        Step();
        const auto glyphs = eng::ui::PlaceGlyphs(label, label.Box().LocalRect());
        const std::u32string codes = eng::ui::DecodeUtf8(text);
        // One glyph for each code point, with none dropped or merged.
        ASSERT_EQ(glyphs.size(), codes.size()) << text;
        eng::ui::Font& font = eng::ui::Font::Default();
        // A pen position is where a glyph starts, so the last glyph's advance must be added to
        // reach the end of the text. This holds for a single line, which the wide box leaves room
        // for.
        const float end = glyphs.back().pen.x + font.Advance(codes.back(), 30);
        EXPECT_NEAR(end - glyphs.front().pen.x, label.PreferredWidth(), 1e-3f) << text;
        EXPECT_FLOAT_EQ(glyphs.front().pen.x, label.Box().LocalRect().x) << "upper left";
    }
}

}  // namespace
