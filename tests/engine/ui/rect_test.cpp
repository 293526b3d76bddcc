/*
 * Checks the rectangle arithmetic of RectBox and the scaling of canvases. The first tests set
 * anchors, pivot, size and position and compare corners in the parent's space and on screen, also
 * after the parent is resized. The later ones send points from a box to the screen and back for
 * overlay and camera canvases, and compare scale factors for several screen shapes. Expected
 * values are worked out by hand from a parent or reference resolution of known size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using RectBoxTest = UiTest;

namespace {

// Compares each axis on its own. The default tolerance suits plain rectangle sums; callers that go
// through a camera pass a wider one.
void ExpectNear(glm::vec2 a, glm::vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

struct CornerCase {
    const char* name;
    // Anchors are fractions of the parent. The size is added to the span between the anchors, so
    // it is the full size when they coincide and an inset when they stretch and it is negative:
    // 400 - 20 = 380 wide.
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    glm::vec2 bottomLeft, topRight;  // in the parent's space (parent 400x200 centred at 0)
};

}  // namespace

TEST_F(RectBoxTest, RectangleCornersFollowAnchorsPivotPositionAndSize) {
    // Take the top-left case: the anchor is at (-200, 100), the position (5, -5) moves the pivot
    // to (-195, 95), and as the pivot is the box's own top-left corner, a 40x20 box spans (-195,
    // 75) to (-155, 95).
    const CornerCase cases[] = {
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100}, {200, 100}},
        {"stretched with inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         {-190, -95},
         {190, 95}},
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 5},
         {50, 30},
         {-15, -10},
         {35, 20}},
        {"top-left corner anchored",
         {0, 1},
         {0, 1},
         {0, 1},
         {5, -5},
         {40, 20},
         {-195, 75},
         {-155, 95}},
        {"bottom-right corner, pivot at corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {0, 0},
         {60, 40},
         {140, -100},
         {200, -60}},
        {"pivot at top-right",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {1, 1},
         {0, 0},
         {100, 50},
         {-100, -50},
         {0, 0}},
        {"stretched horizontally",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 10},
         {0, 20},
         {-200, 0},
         {200, 20}},
    };
    Canvas& canvas = MakeCanvas("Canvas");
    // The expected corners in the table hold only for this size.
    eng::GameObject& parent = MakeBox(canvas.GetObject(), "Parent", {0, 0}, {400, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject& o = world().CreateObject(c.name, &parent.GetTransform());
        RectBox& box = BoxOf(o);
        box.SetAnchors(c.anchorMin, c.anchorMax);
        box.SetPivot(c.pivot);
        box.SetSizeDelta(c.size);
        box.SetAnchoredPosition(c.position);
        Rect r = box.BoundsIn(parent.GetTransform());
        ExpectNear(r.Min(), c.bottomLeft);
        ExpectNear(r.Max(), c.topRight);
        // Overlay canvases at scale 1 put world units on screen pixels, centred on the screen.
        auto corners = box.WorldCorners();
        // Corner 0 is the bottom left and corner 2 the top right.
        ExpectNear(glm::vec2(corners[0]), c.bottomLeft + glm::vec2(960, 540));
        ExpectNear(glm::vec2(corners[2]), c.topRight + glm::vec2(960, 540));
    }
}

TEST_F(RectBoxTest, StretchedChildFollowsWhenTheParentResizes) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& parent = MakeBox(canvas.GetObject(), "Parent", {0, 0}, {400, 200});
    eng::GameObject& child = world().CreateObject("Child", &parent.GetTransform());
    BoxOf(child).StretchOverParent();
    eng::GameObject& corner = world().CreateObject("Corner", &parent.GetTransform());
    RectBox& cb = BoxOf(corner);
    cb.SetAnchors({1, 1}, {1, 1});
    cb.SetPivot({1, 1});
    cb.SetSizeDelta({10, 10});

    // The parent changes after the children are set up, and no frame is run before the reads, so
    // the new size must show at once.
    BoxOf(parent).SetSizeDelta({800, 100});
    ExpectNear(BoxOf(child).Size(), {800, 100});
    Rect r = cb.BoundsIn(parent.GetTransform());
    // The corner box has anchor and pivot at the top right, so its far corner stays on the
    // parent's: half of 800x100.
    ExpectNear(r.Max(), {400, 50});
}

TEST_F(RectBoxTest, ScreenToLocalToScreenRoundTripsOnOverlayAndCameraCanvases) {
    struct Screen {
        glm::ivec2 size;
    };
    const Screen screens[] = {{{1280, 720}}, {{1920, 1080}}, {{2400, 1080}}};
    const float distances[] = {0.f, 9.f, 100.f};  // 0: overlay
    eng::GameObject& camObj = world().CreateObject("Cam");
    // The camera is moved and turned, so a conversion that ignored its transform would not bring
    // the points back.
    camObj.GetTransform().SetPosition({3, 2, -5});
    camObj.GetTransform().SetEulerAngles({0, 20, 0});
    Camera& cam = camObj.AddComponent<Camera>();
    for (const auto& s : screens) {
        SetScreenSize(s.size);
        for (float d : distances) {
            SCOPED_TRACE(testing::Message() << s.size.x << "x" << s.size.y << " distance " << d);
            Canvas& canvas = MakeCanvas("C");
            canvas.SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
            canvas.SetReferenceResolution({1920, 1080});
            canvas.SetMatchWidthOrHeight(1.f);
            // At distance 0 the canvas keeps the mode it was made with, and the same checks run on
            // an overlay.
            if (d > 0.f) {
                canvas.SetRenderMode(Canvas::RenderMode::Camera);
                canvas.SetCamera(&cam);
                canvas.SetPlaneDistance(d);
            }
            // Matching height keeps the canvas 1080 units tall on every screen.
            EXPECT_NEAR(canvas.CanvasSize().y, 1080.f, 1e-2f);
            eng::GameObject& w = MakeBox(canvas.GetObject(), "W", {120, -80}, {300, 100});
            RectBox& box = BoxOf(w);
            // Points relative to the box's pivot. The last lies close to a corner, as the half
            // size is (150, 50).
            const glm::vec2 points[] = {{0, 0}, {100, 30}, {-140, -45}};
            for (glm::vec2 p : points) {
                glm::vec3 world = w.GetTransform().TransformPoint({p.x, p.y, 0});
                glm::vec2 screen = WorldToScreenPoint(canvas.EventCamera(), world);
                glm::vec2 back;
                // The way back must use the same event camera as the way out; the call also
                // reports whether a point was found, and without one there is nothing to compare.
                ASSERT_TRUE(ScreenToLocalPointInRectangle(box, screen, canvas.EventCamera(), back));
                // A wider tolerance leaves room for float error through world space and the camera
                // projection.
                ExpectNear(back, p, 2e-2f);
            }
            // The canvas covers the whole screen.
            auto corners = BoxOf(canvas.GetObject()).WorldCorners();
            ExpectNear(WorldToScreenPoint(canvas.EventCamera(), corners[0]), {0, 0}, 0.05f);
            ExpectNear(WorldToScreenPoint(canvas.EventCamera(), corners[2]), glm::vec2(s.size),
                       0.05f);
            // Clears this canvas away before the next pass makes another with the same name.
            eng::Destroy(canvas.GetObject());
            Step();
        }
    }
}

TEST_F(RectBoxTest, ScaleFactorMatchesBetweenWidthAndHeight) {
    struct Case {
        glm::ivec2 screen;
        float match;
        float factor;
    };
    // Against 1920x1080, a 2400x1080 screen has a width ratio of 1.25 and a height ratio of 1.
    // Match 0 takes the first and match 1 the second; 0.5 gives their geometric mean, about 1.118,
    // not the average 1.125. At 1280x720 both ratios are 2/3, so the match has no effect.
    const Case cases[] = {
        {{1920, 1080}, 0.f, 1.f},
        {{1280, 720}, 0.5f, 2.f / 3.f},
        {{2400, 1080}, 0.f, 1.25f},
        {{2400, 1080}, 1.f, 1.f},
        {{2400, 1080}, 0.5f, std::sqrt(1.25f)},
    };
    Canvas& canvas = MakeCanvas("C");
    canvas.SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas.SetReferenceResolution({1920, 1080});
    for (const auto& c : cases) {
        // The same canvas is reused, so the factor must follow a change of screen size or match
        // without a frame in between.
        SetScreenSize(c.screen);
        canvas.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.ScaleFactor(), c.factor, 1e-4f);
    }
}
