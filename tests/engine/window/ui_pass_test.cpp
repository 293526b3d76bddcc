// The UI pass in a real window: overlay and camera canvases, masks, groups and text.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "tests/engine/window/window_fixture.h"

namespace {

// Builds small canvases in a 320 by 180 window and reads back pixels to check how UI images,
// masks, groups and text are drawn. Overlay makes a canvas, Box places a rectangle from its
// parent's centre, and Fill adds a coloured image to such a box. AtCentre takes its offsets the
// same way, from the screen's centre with y up, so an image put directly on a canvas at (100, 0)
// is sampled with AtCentre(100, 0). Objects made later are expected to lie over earlier ones where
// they overlap.
class UiPassTest : public WindowTest {
protected:
    eng::ui::Canvas& Overlay(const char* name = "Canvas", int order = 0) {
        eng::GameObject& o = world().CreateObject(name);
        auto& canvas = o.AddComponent<eng::ui::Canvas>();
        canvas.SetSortOrder(order);
        return canvas;
    }
    // A rectangle centred at `pos` (from the parent's centre), in canvas units.
    eng::GameObject& Box(eng::GameObject& parent, glm::vec2 pos, glm::vec2 size) {
        eng::GameObject& o = world().CreateObject("Box", &parent.GetTransform());
        auto& box = eng::ui::BoxOf(o);
        box.SetSizeDelta(size);
        box.SetAnchoredPosition(pos);
        return o;
    }
    eng::ui::Image& Fill(eng::GameObject& parent, glm::vec2 pos, glm::vec2 size, eng::Color c) {
        auto& image = Box(parent, pos, size).AddComponent<eng::ui::Image>();
        image.SetColor(c);
        return image;
    }
    // Window pixel (top-left origin) of a point given from the screen's centre, y up.
    std::array<int, 3> AtCentre(int dx, int dy) {
        return PixelAt(kWidth / 2 + dx, kHeight / 2 - dy);
    }
};

// Allows 3 steps of 255 per channel, enough for rounding when half of 255 is expected as 128.
void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)], 3)
            << what << " channel " << c;
}

TEST_F(UiPassTest, OverlayImagesMasksAndGroupsDrawAsTheyHit) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Canvas& canvas = Overlay();
    Fill(canvas.GetObject(), {-100, 0}, {40, 40}, {1, 0, 0, 1});
    // A mask 40 wide clips its 100-wide child.
    eng::GameObject& mask = Box(canvas.GetObject(), {0, 0}, {40, 40});
    // The mask reaches 20 units either side of its centre and the child 50, so x = 30 is inside
    // the child but clipped. No camera draws here, so black is left.
    mask.AddComponent<eng::ui::RectMask>();
    Fill(mask, {0, 0}, {100, 20}, {0, 1, 0, 1});
    // Half-transparent blue over white.
    Fill(canvas.GetObject(), {100, 0}, {40, 40}, {1, 1, 1, 1});
    eng::GameObject& group = Box(canvas.GetObject(), {100, 0}, {40, 40});
    // The blue image itself is opaque; the group's alpha makes it half transparent. Over white
    // that gives (0.5, 0.5, 1), or (128, 128, 255).
    group.AddComponent<eng::ui::CanvasGroup>().alpha = 0.5f;
    Fill(group, {0, 0}, {40, 40}, {0, 0, 1, 1});
    Step(2);
    KeepPicture();
    ExpectNear(AtCentre(-100, 0), {255, 0, 0}, "overlay image");
    ExpectNear(AtCentre(0, 0), {0, 255, 0}, "inside the mask");
    ExpectNear(AtCentre(30, 0), {0, 0, 0}, "clipped by the mask");
    ExpectNear(AtCentre(100, 0), {128, 128, 255}, "group alpha 0.5 blends");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(UiPassTest, TextLeavesItsColourInsideItsRectangleOnly) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Canvas& canvas = Overlay();
    eng::GameObject& o = Box(canvas.GetObject(), {0, 0}, {160, 40});
    auto& label = o.AddComponent<eng::ui::Label>();
    // The characters are outside ASCII, so the label has to decode multi-byte text and find glyphs
    // for it.
    label.SetText("碎片不足");
    label.SetFontSize(30);
    label.SetColor({1, 1, 0, 1});
    Step(2);
    KeepPicture();
    // The whole window is scanned, so a stray glyph pixel anywhere outside the rectangle is
    // noticed.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto p = PixelAt(x, y);
            // Yellow has strong red and green and little blue. Faint pixels at glyph edges fall
            // below 128 and are not counted on either side.
            const bool text = p[0] > 128 && p[1] > 128 && p[2] < 64;
            // Half of the label's 160 by 40 rectangle on each side of the window's centre.
            const bool within = std::abs(x - kWidth / 2) <= 80 && std::abs(y - kHeight / 2) <= 20;
            (within ? inside : outside) += text ? 1 : 0;
        }
    // A lower bound rather than an exact count, because the number of covered pixels depends on
    // the glyph shapes.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiPassTest, ACameraCanvasLiesOverItsSceneAndAnOverlayOverBoth) {
    ASSERT_TRUE(OpenWindow());
    eng::GameObject& cameraObject = world().CreateObject("Camera");
    auto& camera = cameraObject.AddComponent<eng::ui::Camera>();
    camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
    eng::ui::Canvas& withCamera = Overlay("WithCamera");
    withCamera.SetRenderMode(eng::ui::Canvas::RenderMode::Camera);
    // The canvas starts as an overlay like the others; the mode, the camera and the distance
    // together tie it to this camera's view.
    withCamera.SetCamera(&camera);
    withCamera.SetPlaneDistance(10.f);
    Fill(withCamera.GetObject(), {0, 0}, {100, 100}, {0, 1, 0, 1});
    eng::ui::Canvas& overlay = Overlay("Overlay");
    // The red square reaches 10 units from the centre and the green one 50, so x = 30 shows the
    // camera canvas alone and the centre shows which of the two is on top.
    Fill(overlay.GetObject(), {0, 0}, {20, 20}, {1, 0, 0, 1});
    Step(2);
    KeepPicture();
    ExpectNear(PixelAt(4, 4), {51, 102, 153}, "the camera's background");
    ExpectNear(AtCentre(30, 0), {0, 255, 0}, "camera canvas over the scene");
    ExpectNear(AtCentre(0, 0), {255, 0, 0}, "overlay over both");
}

}  // namespace
