/*
 * Presses, moves and releases several pointer ids at once and checks that each press stays with
 * the widget it began on. Events enter through PointerInput directly or through the driver, reach
 * Probe components on the hit object, and land in a log shared by the test's probes, so the order
 * across widgets can be compared too. Box positions count from the screen centre at (960, 540),
 * while pointer positions are screen pixels: a box at -400 is pressed at x = 560.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using MultiPointer = UiTest;

namespace {

// Records the pointer events it receives, tagged with its own name.
class Probe : public eng::Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public DragHandler {
public:
    std::string tag;
    // Not owned. The handlers use it unchecked, so it must be set before the first event and must
    // outlive the last one; AddProbe sets it.
    std::vector<std::string>* log = nullptr;
    bool held = false;
    void OnPointerDown(PointerEventData& e) override {
        held = true;
        log->push_back(tag + " down " + std::to_string(e.pointerId));
    }
    void OnPointerUp(PointerEventData& e) override {
        held = false;
        log->push_back(tag + " up " + std::to_string(e.pointerId));
    }
    void OnDrag(PointerEventData& e) override {
        log->push_back(tag + " drag " + std::to_string(e.pointerId));
    }
};

Probe& AddProbe(eng::GameObject& o, const std::string& tag, std::vector<std::string>& log) {
    auto& p = o.AddComponent<Probe>();
    p.tag = tag;
    p.log = &log;
    return p;
}

TEST_F(MultiPointer, TwoPointersHoldTwoWidgetsAndReleaseEachOnItsOwn) {
    Canvas& canvas = MakeCanvas("Canvas");
    std::vector<std::string> log;
    Image& left = MakeImage(canvas.GetObject(), "Left", {-400, 0}, {200, 200});
    Image& right = MakeImage(canvas.GetObject(), "Right", {400, 0}, {200, 200});
    Probe& a = AddProbe(left.GetObject(), "L", log);
    Probe& b = AddProbe(right.GetObject(), "R", log);
    int clicks = 0;
    // This button carries no Probe, so pointer 3 shows up in the click count but not in the log.
    MakeButton(canvas.GetObject(), "Ok", {0, 300}, {100, 100}).OnClick().Add([&] { ++clicks; });

    PointerInput& input = PointerInput::Instance();
    input.Down({560, 540}, 1);
    input.Down({1360, 540}, 2);
    EXPECT_TRUE(a.held);
    EXPECT_TRUE(b.held);
    EXPECT_EQ(input.PressedIds(), (std::vector<int>{1, 2}));
    // Dragging one pointer reaches only its own widget.
    input.Move({600, 540}, 1);
    // The release point is still inside Left, which spans x from 460 to 660.
    input.Up({600, 540}, 1);
    EXPECT_FALSE(a.held);
    EXPECT_TRUE(b.held);
    EXPECT_TRUE(input.IsPressed(2));
    EXPECT_FALSE(input.IsPressed(1));
    // A third pointer clicks while the second still holds.
    driver().PressAt("Canvas/Ok", 3);
    // Releasing where the driver pressed keeps the pointer on the button, so the press and release
    // make one click.
    input.Up(input.Position(3), 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b.held);
    input.Up({1360, 540}, 2);
    // The whole log is compared, so a stray drag sent to the right widget would fail the test as
    // well.
    EXPECT_EQ(log,
              (std::vector<std::string>{"L down 1", "R down 2", "L drag 1", "L up 1", "R up 2"}));
}

TEST_F(MultiPointer, EveryHandlerOnTheReceivingObjectGetsTheEventInComponentOrder) {
    Canvas& canvas = MakeCanvas("Canvas");
    std::vector<std::string> log;
    eng::GameObject& panel = MakeBox(canvas.GetObject(), "Panel", {0, 0}, {400, 400});
    // The panel lies behind the image and is its parent. Its tag is missing from the expected log:
    // an event handled on the image does not go on to the parent.
    AddProbe(panel, "parent", log);
    Image& img = MakeImage(panel, "Img", {0, 0}, {200, 200});
    AddProbe(img.GetObject(), "first", log);
    Probe& off = AddProbe(img.GetObject(), "off", log);
    // A disabled component between two enabled ones must be passed over without cutting off the
    // one after it.
    off.SetEnabled(false);
    AddProbe(img.GetObject(), "second", log);

    driver().PointerDown({960, 540}, 4);
    driver().PointerUp({960, 540}, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"first down 4", "second down 4", "first up 4",
                                             "second up 4"}));
}

TEST_F(MultiPointer, ASecondDownOfTheSameIdEndsItsEarlierPressOnly) {
    Canvas& canvas = MakeCanvas("Canvas");
    std::vector<std::string> log;
    Probe& a =
        AddProbe(MakeImage(canvas.GetObject(), "A", {-400, 0}, {200, 200}).GetObject(), "A", log);
    Probe& b =
        AddProbe(MakeImage(canvas.GetObject(), "B", {400, 0}, {200, 200}).GetObject(), "B", log);
    PointerInput& input = PointerInput::Instance();
    // Without an id the press belongs to pointer 0, as the log shows.
    input.Down({560, 540});
    input.Down({1360, 540}, 7);
    // Pointer 0 is still down, so its old press is ended first: A gets an up before the new down,
    // and pointer 7 keeps holding B.
    input.Down({560, 540});
    EXPECT_EQ(log, (std::vector<std::string>{"A down 0", "B down 7", "A up 0", "A down 0"}));
    EXPECT_TRUE(a.held);
    EXPECT_TRUE(b.held);

    input.ReleaseAll();
    EXPECT_FALSE(a.held);
    EXPECT_FALSE(b.held);
    EXPECT_TRUE(input.PressedIds().empty());

    input.Down({560, 540}, 2);
    input.Reset();  // forgets without sending
    // Still true because no up event reached the probe; just the record inside PointerInput was
    // cleared.
    EXPECT_TRUE(a.held);
    EXPECT_FALSE(input.IsPressed(2));
}

TEST_F(MultiPointer, APressOnACoveredWidgetFailsLikeAClickAndLiftsThePointer) {
    Canvas& canvas = MakeCanvas("Canvas");
    MakeButton(canvas.GetObject(), "Covered", {0, 0}, {100, 100});
    // The cover is the later sibling and larger, so it takes the hit at the button's centre.
    MakeImage(canvas.GetObject(), "Cover", {0, 0}, {200, 200});
    try {
        driver().PressAt("Canvas/Covered", 5);
        // Reached only if PressAt returns instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const DriverError& e) {
        EXPECT_NE(std::string(e.what()).find("blocked by \"Canvas/Cover\""), std::string::npos)
            << e.what();
    }
    // A failed press must not leave its pointer down, or a later use of id 5 would start from a
    // stale press.
    EXPECT_FALSE(PointerInput::Instance().IsPressed(5));
    EXPECT_THROW(driver().PressAt("Canvas/Missing", 5), DriverError);
    // An offset moves the press off the centre.
    eng::GameObject& hit = driver().PressAt("Canvas/Cover", 5, {90, -90});
    EXPECT_EQ(hit.Name(), "Cover");
    EXPECT_EQ(PointerInput::Instance().Position(5), glm::vec2(1050, 450));
}

}  // namespace
