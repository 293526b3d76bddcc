/*
 * Drives toggles, sliders, input fields and scroll views on a test canvas and checks both the
 * state they end in and the change events they raise. The tests build small object trees with the
 * fixture, subscribe listeners that count or record values, then act through the controls' setters
 * or through the driver, which addresses objects by path, such as "Canvas/S". The scroll tests
 * share the rig built by MakeScroll, and those about motion over time advance frames with Step
 * before reading the result.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using Controls = UiTest;

TEST_F(Controls, ChangeEventsFireOnceOnChangeAndNeverForSameValueOrWithoutNotify) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& host = canvas.GetObject();
    auto& toggle = MakeBox(host, "T", {0, 0}, {10, 10}).AddComponent<Toggle>();
    auto& slider = MakeBox(host, "S", {0, 0}, {10, 10}).AddComponent<Slider>();
    auto& field = MakeBox(host, "F", {0, 0}, {10, 10}).AddComponent<InputField>();
    int tCount = 0, sCount = 0, fCount = 0;
    toggle.OnValueChanged().Add([&](bool) { ++tCount; });
    slider.OnValueChanged().Add([&](float) { ++sCount; });
    field.OnValueChanged().Add([&](const std::string&) { ++fCount; });

    struct Case {
        const char* name;
        std::function<void()> act;
        // Running totals since the start of the test, so the rows depend on their order.
        int toggle, slider, field;  // counts after the step
    };
    const Case cases[] = {
        {"change",
         [&] {
             toggle.SetIsOn(true);
             slider.SetValue(0.5f);
             field.SetText("a");
         },
         1, 1, 1},
        {"same value",
         [&] {
             toggle.SetIsOn(true);
             slider.SetValue(0.5f);
             field.SetText("a");
         },
         1, 1, 1},
        {"without notify",
         [&] {
             // Each silent value differs from the current one, so a wrongly raised event would
             // show. Storing false also matters to the next row: were the toggle still on,
             // SetIsOn(true) would change nothing and its count would stay at 1.
             toggle.SetIsOnWithoutNotify(false);
             slider.SetValueWithoutNotify(0.2f);
             field.SetTextWithoutNotify("b");
         },
         1, 1, 1},
        {"change again",
         [&] {
             toggle.SetIsOn(true);
             slider.SetValue(0.9f);
             field.SetText("c");
         },
         2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(tCount, c.toggle);
        EXPECT_EQ(sCount, c.slider);
        EXPECT_EQ(fCount, c.field);
    }
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_FLOAT_EQ(slider.Value(), 0.9f);
    EXPECT_EQ(field.Text(), "c");
}

// NaN has no place in the range and lands on the minimum, -5. Rounding and clamping work together:
// with whole numbers on, 3.6 becomes 4 and 20 becomes 10.
TEST_F(Controls, SliderClampsInfinitiesNanAndRoundsWholeNumbers) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& slider = MakeBox(canvas.GetObject(), "S", {0, 0}, {200, 20}).AddComponent<Slider>();
    slider.SetRange(-5.f, 10.f);
    struct Case {
        float in;
        bool whole;
        float out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {inf, false, 10.f},    {-inf, false, -5.f}, {std::nanf(""), false, -5.f},
        {3.25f, false, 3.25f}, {3.6f, true, 4.f},   {20.f, true, 10.f},
    };
    for (const auto& c : cases) {
        // Set ahead of the value, so that rounding is already in force when SetValue runs.
        slider.SetWholeNumbers(c.whole);
        slider.SetValue(c.in);
        EXPECT_FLOAT_EQ(slider.Value(), c.out) << c.in;
    }
}

TEST_F(Controls, SliderPlacesFillAndHandleAndFollowsTheDraggedPointer) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& s = MakeBox(canvas.GetObject(), "S", {0, 0}, {200, 20});
    // Hits are found on graphics, so the bar needs one for the drag to land on.
    s.AddComponent<Image>();
    auto& slider = s.AddComponent<Slider>();
    RectBox& fill = BoxOf(MakeBox(s, "Fill", {0, 0}, {0, 0}));
    RectBox& handle = BoxOf(MakeBox(s, "Handle", {0, 0}, {10, 10}));
    slider.SetFillRect(&fill);
    slider.SetHandleRect(&handle);
    slider.SetValue(0.25f);
    // The value is shown through anchors, as a share of the parent's width: at 0.25 the fill ends,
    // and the handle sits, a quarter of the way along.
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(handle.AnchorMin().x, 0.25f);

    float value = -1.f;
    slider.OnValueChanged().Add([&](float v) { value = v; });
    // From the middle (0.5) to 3/4 of the bar: 50 pixels to the right.
    driver().Drag("Canvas/S", {50, 0}, 4);
    // The pointer's place sets the value, not the distance it moved: 50 of 200 pixels added to the
    // starting 0.25 would give only 0.5.
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-4f);
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    EXPECT_NEAR(driver().SliderValue("Canvas/S"), 0.75f, 1e-4f);
}

TEST_F(Controls, ToggleClickFlipsAndShowsTheCheckmark) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& t = MakeBox(canvas.GetObject(), "T", {0, 0}, {40, 40});
    t.AddComponent<Image>();
    auto& toggle = t.AddComponent<Toggle>();
    Image& check = MakeImage(t, "Check", {0, 0}, {20, 20});
    // The checkmark lies over the toggle's centre, where the click lands. As a non-target it
    // leaves the toggle's own image to take the hit.
    check.SetHitTarget(false);
    toggle.SetCheckmark(&check);
    std::vector<bool> seen;
    toggle.OnValueChanged().Add([&](bool on) { seen.push_back(on); });
    // Attaching the checkmark to a toggle that is off has already hidden it, before any click.
    EXPECT_FALSE(check.Enabled());
    driver().Click("Canvas/T");
    driver().Click("Canvas/T");
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    driver().Click("Canvas/T");
    EXPECT_TRUE(driver().ToggleState("Canvas/T"));
    EXPECT_TRUE(check.Enabled());
}

// "00x12345" loses its x to the Integer kind and is then cut to four characters, giving "0012".
// Cutting first would have left "00x1" and so "001".
TEST_F(Controls, InputFieldSettingItsOwnTextInsideTheHandlerEndsWithTheCleanedText) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& field = MakeBox(canvas.GetObject(), "F", {0, 0}, {10, 10}).AddComponent<InputField>();
    field.SetContentKind(InputField::ContentKind::Integer);
    field.SetCharacterLimit(4);
    std::vector<std::string> seen;
    field.OnValueChanged().Add([&](const std::string& s) {
        // Recorded before SetText below, which calls this handler again from within; the other way
        // round "12" would be listed ahead of "0012".
        seen.push_back(s);
        // Strip leading zeros: this re-enters value-changed once more, then settles.
        std::string t = s;
        // Stops at one character, so a plain "0" survives instead of becoming empty.
        while (t.size() > 1 && t[0] == '0')
            t.erase(0, 1);
        // The nested call arrives with "12", finds nothing to strip and sets the same text, which
        // raises no event. That ends the recursion.
        field.SetText(t);
    });
    field.SetText("00x12345");
    EXPECT_EQ(field.Text(), "12");
    EXPECT_EQ(seen, (std::vector<std::string>{"0012", "12"}));
}

TEST_F(Controls, InputFieldEndsEditOnSubmitAndOnLosingFocus) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& f = MakeBox(canvas.GetObject(), "F", {-300, 0}, {200, 40});
    f.AddComponent<Image>();
    auto& field = f.AddComponent<InputField>();
    // Clear of the field, which spans -400 to -200 across, so a click here takes the focus away.
    // The driver finds it by path, hence the unused reference.
    Image& other = MakeImage(canvas.GetObject(), "Other", {300, 0}, {100, 100});
    (void)other;
    std::vector<std::string> ends;
    field.OnEndEdit().Add([&](const std::string& s) { ends.push_back(s); });

    driver().Type("Canvas/F", "hello");
    EXPECT_TRUE(field.IsFocused());
    driver().Submit("Canvas/F");
    EXPECT_FALSE(field.IsFocused());
    // Typing focuses the field again and appends to the text kept from the submit, so the second
    // end-edit reports "hello world".
    driver().Type("Canvas/F", " world");
    driver().Click("Canvas/Other");
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"hello", "hello world"}));
    EXPECT_EQ(driver().Text("Canvas/F"), "hello world");
}

namespace {
// Plain pointers to components owned by their objects; they hold only while the canvas made for
// the test is alive.
struct ScrollRig {
    ScrollView* view;
    RectBox* content;
};

// Builds a 400 by 400 view over content 1200 high, which leaves 800 units of vertical travel.
ScrollRig MakeScroll(UiTest& t, Canvas& canvas, ScrollView::Movement movement) {
    eng::GameObject& v = t.MakeBox(canvas.GetObject(), "View", {0, 0}, {400, 400});
    v.AddComponent<Image>();
    v.AddComponent<RectMask>();
    auto& view = v.AddComponent<ScrollView>();
    eng::GameObject& c = t.world().CreateObject("Content", &v.GetTransform());
    RectBox& content = BoxOf(c);
    // Anchors and pivot at the upper left make the anchored y the distance scrolled: 0 shows the
    // top, and 800 the bottom.
    content.SetAnchors({0, 1}, {0, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({400, 1200});
    content.SetAnchoredPosition({0, 0});
    view.SetContent(&content);
    view.horizontal = false;
    view.movement = movement;
    return {&view, &content};
}
}  // namespace

TEST_F(Controls, ScrollViewDragMovesContentByCanvasUnitsAndStopsAtTheBounds) {
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetConstantScale(2.f);  // one canvas unit = two screen pixels
    ScrollRig rig = MakeScroll(*this, canvas, ScrollView::Movement::Clamped);
    std::vector<glm::vec2> seen;
    rig.view->OnValueChanged().Add([&](glm::vec2 p) { seen.push_back(p); });

    driver().Drag("Canvas/View", {0, 200}, 5);  // 100 canvas units up
    EXPECT_NEAR(rig.content->AnchoredPosition().y, 100.f, 1e-3f);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back().y, 1.f - 100.f / 800.f, 1e-4f);  // 1 at the top

    // Clears any velocity left by the first drag, so that the next one starts from rest.
    rig.view->StopMovement();
    // 3000 pixels are 1500 canvas units, well past the 800 available, so the content has to stop
    // at the bound; the drag back overshoots the top likewise.
    driver().Drag("Canvas/View", {0, 3000}, 5);
    EXPECT_NEAR(rig.content->AnchoredPosition().y, 800.f, 1e-3f);  // content 1200, view 400
    driver().Drag("Canvas/View", {0, -5000}, 5);
    EXPECT_NEAR(rig.content->AnchoredPosition().y, 0.f, 1e-3f);
}

TEST_F(Controls, ScrollViewVelocityDecaysToRestAfterReleaseAndStopZeroesIt) {
    Canvas& canvas = MakeCanvas("Canvas");
    ScrollRig rig = MakeScroll(*this, canvas, ScrollView::Movement::Clamped);
    rig.view->SetVelocity({0, 500});
    Step();
    float v1 = rig.view->Velocity().y;
    EXPECT_GT(v1, 0.f);
    EXPECT_LT(v1, 500.f);
    StepSeconds(10);
    // Compared exactly: the velocity has to reach zero itself, not merely become small, or the
    // content would keep creeping.
    EXPECT_EQ(rig.view->Velocity().y, 0.f);
    float rest = rig.content->AnchoredPosition().y;
    Step(5);
    EXPECT_EQ(rig.content->AnchoredPosition().y, rest);
    rig.view->SetVelocity({0, 300});
    rig.view->StopMovement();
    EXPECT_EQ(rig.view->Velocity(), glm::vec2(0.f));

    rig.view->SetNormalizedPosition({0, 0.5f});
    // Halfway along the 800 units of travel.
    EXPECT_NEAR(rig.content->AnchoredPosition().y, 400.f, 1e-3f);
    EXPECT_NEAR(rig.view->NormalizedPosition().y, 0.5f, 1e-4f);
}

TEST_F(Controls, DisabledScrollViewIgnoresDrags) {
    Canvas& canvas = MakeCanvas("Canvas");
    ScrollRig rig = MakeScroll(*this, canvas, ScrollView::Movement::Clamped);
    rig.view->SetEnabled(false);
    driver().Drag("Canvas/View", {0, 200}, 5);
    EXPECT_EQ(rig.content->AnchoredPosition().y, 0.f);
}

TEST_F(Controls, ScrollViewReportsAnOutsideMoveOfItsContentOnceInItsLateStep) {
    Canvas& canvas = MakeCanvas("Canvas");
    ScrollRig rig = MakeScroll(*this, canvas, ScrollView::Movement::Clamped);
    // Runs a frame before the listener is added, so a report from the first layout would not be
    // counted.
    Step();
    std::vector<glm::vec2> seen;
    rig.view->OnValueChanged().Add([&](glm::vec2 p) { seen.push_back(p); });
    Step(2);
    EXPECT_TRUE(seen.empty()) << "nothing moved";

    rig.content->SetAnchoredPosition({0, 400});  // as a tween or code would
    EXPECT_TRUE(seen.empty()) << "not inside the call";
    Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen.back().y, 0.5f, 1e-4f);
    Step(3);
    EXPECT_EQ(seen.size(), 1u) << "reported once";

    // Its own moves report as before, and not a second time in the late step.
    rig.view->SetNormalizedPosition({0, 1.f});
    // Raised inside the call, before any step. The late step must then know this position as
    // already reported, or the count would reach 3.
    EXPECT_EQ(seen.size(), 2u);
    Step();
    EXPECT_EQ(seen.size(), 2u);
}
