/*
 * Checks which graphic takes a tap and what the button under it then does. The first tests call
 * HitTest at the screen centre, (960, 540), under changing masks, filters, canvas modes and sort
 * orders. The later ones send whole clicks through the driver or raw presses through PointerInput
 * and count the listeners that ran. Destroyed objects stay alive until the next Step, so tests
 * that remove something must step before they tap again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using HitTesting = UiTest;

namespace {

// Lets hits through a round hole around a screen point, blocks elsewhere.
class HoleFilter : public eng::Component, public HitFilter {
public:
    glm::vec2 centre{0.f};
    float radius = 0.f;
    // True keeps the hit on this object's graphic, false passes it to what lies below. A point
    // exactly on the rim counts as inside the hole. The comparison is in screen pixels, so the
    // camera is not needed.
    bool AcceptsHit(glm::vec2 screen, Camera*) override {
        return glm::length(screen - centre) > radius;
    }
};

}  // namespace

// Each row gets a fresh canvas with a small Top over a larger Bottom, changes Top in setup, then
// taps the centre, which both cover.
TEST_F(HitTesting, TopmostEligibleGraphicTakesTheHit) {
    struct Case {
        const char* name;
        std::function<void(HitTesting&, eng::GameObject& top)> setup;
        const char* expected;  // object name, or "" for nothing
    };
    const Case cases[] = {
        {"last sibling wins", [](HitTesting&, eng::GameObject&) {}, "Top"},
        {"non-target passes to the one below",
         [](HitTesting&, eng::GameObject& top) { top.GetComponent<Image>()->SetHitTarget(false); },
         "Bottom"},
        {"inactive passes", [](HitTesting&, eng::GameObject& top) { top.SetActive(false); },
         "Bottom"},
        {"disabled graphic passes",
         [](HitTesting&, eng::GameObject& top) { top.GetComponent<Image>()->SetEnabled(false); },
         "Bottom"},
        {"group that blocks no hits passes",
         [](HitTesting&, eng::GameObject& top) {
             top.AddComponent<CanvasGroup>().blocksHits = false;
         },
         "Bottom"},
        {"outside a mask passes",
         [](HitTesting& t, eng::GameObject& top) {
             // Move Top under a small mask far from the tap point.
             eng::GameObject& mask =
                 t.MakeBox(top.GetTransform().Parent()->GetObject(), "Mask", {300, 300}, {10, 10});
             mask.AddComponent<RectMask>();
             // With false the local placement is kept and not the one on screen, so the position
             // has to be set again below. Top at -300 within a mask at 300 is back under the tap,
             // and only the mask can exclude it.
             top.GetTransform().SetParent(&mask.GetTransform(), false);
             BoxOf(top).SetAnchoredPosition({-300, -300});
         },
         "Bottom"},
        {"inside a mask hits",
         [](HitTesting& t, eng::GameObject& top) {
             eng::GameObject& mask =
                 t.MakeBox(top.GetTransform().Parent()->GetObject(), "Mask", {0, 0}, {50, 50});
             // The mask spans 25 pixels either side of the centre, so the tap is inside it
             // although Top itself reaches further out.
             mask.AddComponent<RectMask>();
             top.GetTransform().SetParent(&mask.GetTransform(), false);
             BoxOf(top).SetAnchoredPosition({0, 0});
         },
         "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas& canvas = MakeCanvas("Canvas");
        MakeImage(canvas.GetObject(), "Bottom", {0, 0}, {200, 200});
        Image& top = MakeImage(canvas.GetObject(), "Top", {0, 0}, {100, 100});
        c.setup(*this, top.GetObject());
        HitResult hit = HitTest({960, 540});
        // The result is tested first because an empty one has no graphic to ask for a name.
        std::string name = hit ? hit.graphic->GetObject().Name() : "";
        EXPECT_EQ(name, c.expected);
        eng::Destroy(canvas.GetObject());
        // Completes the deferred destruction. Without it the images of this row would still be
        // there to take the next row's tap.
        Step();
    }
}

TEST_F(HitTesting, RaycastFilterHoleLetsTapsReachTheButtonBelow) {
    Canvas& canvas = MakeCanvas("Canvas");
    int clicks = 0;
    MakeButton(canvas.GetObject(), "Button", {0, 0}, {80, 80}).OnClick().Add([&] { ++clicks; });
    // Made after the button and so above it, covering the whole screen.
    Image& overlay = MakeImage(canvas.GetObject(), "Guide", {0, 0}, {1920, 1080});
    auto& hole = overlay.GetObject().AddComponent<HoleFilter>();
    hole.centre = {960, 540};
    hole.radius = 30;

    driver().Click("Canvas/Button");
    EXPECT_EQ(clicks, 1);
    // Inside the button but outside the hole: the overlay takes it.
    EXPECT_THROW(driver().Click("Canvas/Button", glm::vec2(35, 35)), DriverError);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(HitTest({960 + 35, 540 + 35}).graphic, &overlay);
}

// Canvases pile up as the test goes on, and each new one has to win over those before it, except
// where noted by its distance.
TEST_F(HitTesting, OverlayCanvasesLieOverCameraCanvasesOrderedByDistanceAndSortOrder) {
    eng::GameObject& camObj = world().CreateObject("Main");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    auto cameraCanvas = [&](const char* name, float distance, int order) -> Image& {
        Canvas& c = MakeCanvas(name, order);
        c.SetRenderMode(Canvas::RenderMode::Camera);
        c.SetCamera(&cam);
        c.SetPlaneDistance(distance);
        return MakeImage(c.GetObject(), "Img", {0, 0}, {400, 400});
    };
    Image& far = cameraCanvas("Far", 100, 0);
    Image& near = cameraCanvas("Near", 9, 0);
    // Equal sort orders, so the nearer plane at 9 wins over the one at 100.
    EXPECT_EQ(HitTest({960, 540}).graphic, &near);
    Image& sorted = cameraCanvas("Sorted", 100, 5);
    // Sort order comes before distance: 5 beats 0 although this plane is much farther away than
    // Near.
    EXPECT_EQ(HitTest({960, 540}).graphic, &sorted);
    // Even a sort order of -10 puts an overlay canvas above the camera canvases.
    Canvas& overlay = MakeCanvas("Overlay", -10);
    Image& top = MakeImage(overlay.GetObject(), "Img", {0, 0}, {400, 400});
    EXPECT_EQ(HitTest({960, 540}).graphic, &top);
    (void)far;

    // A camera canvas without its camera behaves as overlay.
    Canvas& orphan = MakeCanvas("Orphan", 50);
    orphan.SetRenderMode(Canvas::RenderMode::Camera);
    Image& o = MakeImage(orphan.GetObject(), "Img", {0, 0}, {400, 400});
    // Treated as an overlay, it is compared with the other overlay by sort order, 50 against -10.
    EXPECT_EQ(HitTest({960, 540}).graphic, &o);
    EXPECT_EQ(HitTest({960, 540}).camera, nullptr);
}

TEST_F(HitTesting, ClickNeedsDownAndUpOnTheSameInteractableHandler) {
    Canvas& canvas = MakeCanvas("Canvas");
    int a = 0, b = 0;
    Button& btnA = MakeButton(canvas.GetObject(), "A", {-200, 0}, {100, 100});
    btnA.OnClick().Add([&] { ++a; });
    MakeButton(canvas.GetObject(), "B", {200, 0}, {100, 100}).OnClick().Add([&] { ++b; });

    driver().Click("Canvas/A");
    EXPECT_EQ(a, 1);

    PointerInput& input = PointerInput::Instance();
    // The pointer is used directly to press on A, centred at 760, and release on B, centred at
    // 1160. Neither button may count that as a click.
    input.Down({760, 540});
    input.Up({1160, 540});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);

    btnA.SetInteractable(false);
    // The click does not throw here, so a button that is not interactable still takes the hit; it
    // just leaves its listeners uncalled.
    driver().Click("Canvas/A");
    EXPECT_EQ(a, 1);
    btnA.SetInteractable(true);
    // The button's own flag is on again, so only the group on its parent canvas can be holding the
    // click back.
    canvas.GetObject().AddComponent<CanvasGroup>().interactable = false;
    driver().Click("Canvas/A");
    EXPECT_EQ(a, 1);
}

TEST_F(HitTesting, HandlerClosingItsScreenLetsOtherListenersRunAndTheNextClickFallThrough) {
    Canvas& canvas = MakeCanvas("Canvas");
    int below = 0, second = 0;
    MakeButton(canvas.GetObject(), "Below", {0, 0}, {300, 300}).OnClick().Add([&] { ++below; });
    eng::GameObject& screen = MakeBox(canvas.GetObject(), "Screen", {0, 0}, {300, 300});
    Button& close = MakeButton(screen, "Close", {0, 0}, {100, 100});
    // Destroys the button's own parent while the event is still going through its listeners. The
    // second listener must run all the same.
    close.OnClick().Add([&] { eng::Destroy(screen); });
    close.OnClick().Add([&] {
        ++second;
        EXPECT_NE(driver().Find("Canvas/Screen/Close"), nullptr);  // still alive this frame
    });

    driver().Click("Canvas/Screen/Close");
    EXPECT_EQ(second, 1);
    Step();
    EXPECT_EQ(driver().Find("Canvas/Screen"), nullptr);
    // The same screen point as before, now reaching the button that Close had covered.
    driver().Click("Canvas/Below");
    EXPECT_EQ(below, 1);
}

TEST_F(HitTesting, ThrowingListenerIsLoggedAndReportedOnceAndTheNextOneRuns) {
    Canvas& canvas = MakeCanvas("Canvas");
    int reported = 0, after = 0;
    // Counts exceptions handed to the sink; one throw must give one report and one error in the
    // log.
    SetErrorSink([&](std::exception_ptr) { ++reported; });
    Button& b = MakeButton(canvas.GetObject(), "B", {0, 0}, {100, 100});
    b.OnClick().Add([] { throw std::runtime_error("boom in listener"); });
    b.OnClick().Add([&] { ++after; });
    driver().Click("Canvas/B");
    // Runs a frame before counting, so that a second report made in the following step would be
    // noticed.
    Step();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "boom in listener"));
}

TEST_F(HitTesting, ListenersCanBeRemovedOneAtATimeOrAll) {
    struct Target {
        int n = 0;
        void Hit() { ++n; }
    } t1, t2;
    UiEvent<> ev;
    ev.Add(ENG_METHOD(&t1, &Target::Hit));
    ev.Add(ENG_METHOD(&t2, &Target::Hit));
    ev.Invoke();
    // A newly built delegate has to match the stored one by both object and method. Both targets
    // use the same method, so comparing the method alone could remove t2's listener instead.
    ev.Remove(ENG_METHOD(&t1, &Target::Hit));
    ev.Invoke();
    EXPECT_EQ(t1.n, 1);
    EXPECT_EQ(t2.n, 2);
    ev.RemoveAll();
    // Invoking an event with no listeners is allowed and does nothing, so t2 stays at 2.
    ev.Invoke();
    EXPECT_EQ(t2.n, 2);
}
