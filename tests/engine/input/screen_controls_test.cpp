/*
 * Tests the widgets that turn pointers into input: ScreenButton and ScreenStick, which feed a
 * control of the screen pad, and TouchStick, which is read directly. Tests press, move and lift
 * numbered pointers, and a widget follows the pointer that took it until release or disable. The
 * widget's own value changes with the pointer event, but the pad control and the actions bound to
 * it change only at the next Step. Positions are screen pixels with (960, 540) as the centre.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/action_set.h"
#include "engine/input/input_system.h"
#include "engine/input/register_input_types.h"
#include "engine/input/screen_controls.h"
#include "engine/input/touch_stick.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::input;
using eng::ui::PointerInput;

namespace {

class ScreenControls : public UiTest {
public:
    InputSystem& input() { return engine().Input(); }
    // Reads what the last update applied to the screen pad, so a test must Step between moving a
    // widget and calling this.
    glm::vec2 PadValue(const char* control) {
        return input()
            .Device(input().ScreenPadId())
            ->Value(ControlIndex(DeviceKind::Gamepad, control));
    }

    // A touch area with a 300 × 300 background centred at `centre` (screen pixels) and a handle.
    TouchStick& MakeTouchStick(eng::GameObject& parent, glm::vec2 centre) {
        // Images are placed relative to the canvas centre, so the screen position is converted
        // first: a centre of (400, 400) becomes (-560, -140). This holds while the canvas is
        // unscaled.
        eng::GameObject& area =
            MakeImage(parent, "Area", centre - glm::vec2(960, 540), {600, 600}).GetObject();
        eng::GameObject& bg = MakeBox(area, "Bg", {0, 0}, {300, 300});
        eng::GameObject& handle = MakeBox(bg, "Handle", {0, 0}, {120, 120});
        // The component sits on the large area, which takes the press, while the smaller
        // background inside it sets the scale of the stick.
        auto& stick = area.AddComponent<TouchStick>();
        stick.SetBackground(&eng::ui::BoxOf(bg));
        stick.SetHandle(&eng::ui::BoxOf(handle));
        return stick;
    }

    ScreenStick& MakeScreenStick(eng::GameObject& parent, glm::vec2 centre) {
        // Same conversion from screen pixels to an offset from the canvas centre as for the touch
        // stick.
        eng::GameObject& o =
            MakeImage(parent, "Skill", centre - glm::vec2(960, 540), {100, 100}).GetObject();
        auto& stick = o.AddComponent<ScreenStick>();
        stick.SetControlPath("gamepad/right-stick");
        return stick;
    }
};

TEST_F(ScreenControls, AButtonAndAScreenButtonOnOneObjectBothTakeThePress) {
    auto set = ActionSet::FromJson(R"({"maps": [{"name": "Player", "actions": [
            {"name": "DiveBtn", "kind": "button", "interaction": "press"}],
          "bindings": [{"action": "DiveBtn", "path": "gamepad/select"}]}]})");
    set->Enable();
    eng::input::InputAction& dive = *set->FindAction("DiveBtn");
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    eng::ui::Button& button = MakeButton(canvas.GetObject(), "BtnDive", {0, 0}, {100, 100});
    int clicks = 0;
    button.OnClick().Add([&] { ++clicks; });
    // Put on the object that already has the Button, so one press has to reach both components.
    auto& screen = button.GetObject().AddComponent<ScreenButton>();
    screen.SetControlPath("gamepad/select");

    driver().PressAt("Canvas/BtnDive", 3);
    EXPECT_EQ(screen.PointerId(), 3);
    // Another pointer neither takes nor ends it.
    driver().PressAt("Canvas/BtnDive", 4);
    // Pointer 4 is lifted where it went down, which is a click for the Button but not a release
    // for the ScreenButton held by pointer 3.
    driver().PointerUp(PointerInput::Instance().Position(4), 4);
    EXPECT_TRUE(screen.IsHeld());
    Step();
    EXPECT_EQ(PadValue("select").x, 1.f);
    EXPECT_TRUE(dive.IsPressed());
    // With the press interaction the action triggers in the update that sees it go down, without
    // waiting for the release.
    EXPECT_TRUE(dive.WasTriggered());
    driver().PointerUp(PointerInput::Instance().Position(3), 3);
    Step();
    EXPECT_FALSE(dive.IsPressed());
    // One click from each pointer: the Button counts both, although the ScreenButton followed only
    // pointer 3.
    EXPECT_EQ(clicks, 2);

    driver().PressAt("Canvas/BtnDive", 1);
    Step();
    ASSERT_TRUE(dive.IsPressed());
    // Disabled while pointer 1 is still down: the control must be let go, or the action would stay
    // pressed with no widget left to release it.
    screen.SetEnabled(false);
    Step();
    EXPECT_FALSE(dive.IsPressed());
    EXPECT_EQ(PadValue("select").x, 0.f);
}

TEST_F(ScreenControls, TwoPointersHoldTwoSticksEachFollowingItsOwn) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    TouchStick& move = MakeTouchStick(canvas.GetObject(), {400, 400});
    ScreenStick& skill = MakeScreenStick(canvas.GetObject(), {1500, 400});
    PointerInput& pointers = PointerInput::Instance();
    pointers.Down({400, 400}, 1);
    pointers.Down({1500, 400}, 2);
    // The background is 300 wide, so 150 pixels from its centre is full deflection.
    pointers.Move({400, 550}, 1);   // straight up by the background's half size
    // A ScreenStick's default range is 100 pixels, so 50 gives 0.5.
    pointers.Move({1550, 400}, 2);  // 50 right of the press
    EXPECT_EQ(move.PointerId(), 1);
    EXPECT_EQ(skill.PointerId(), 2);
    EXPECT_NEAR(move.Direction().x, 0.f, 1e-5f);
    EXPECT_NEAR(move.Direction().y, 1.f, 1e-5f);
    EXPECT_NEAR(skill.Value().x, 0.5f, 1e-5f);
    EXPECT_NEAR(skill.Value().y, 0.f, 1e-5f);
    Step();
    // Only the ScreenStick is looked up on the pad; the TouchStick above is read through
    // Direction.
    EXPECT_NEAR(PadValue("right-stick").x, 0.5f, 1e-5f);

    pointers.Up({1550, 400}, 2);
    EXPECT_EQ(skill.Value(), glm::vec2(0.f));
    EXPECT_NEAR(move.Direction().y, 1.f, 1e-5f);
    // From the centre at 400 this is 75 of 150 pixels, giving 0.5.
    pointers.Move({475, 400}, 1);
    EXPECT_NEAR(move.Direction().x, 0.5f, 1e-5f);
    pointers.Up({475, 400}, 1);
    EXPECT_EQ(move.Direction(), glm::vec2(0.f));
}

TEST_F(ScreenControls, TouchStickDeadZoneClampAndRelease) {
    // Input is the stick's reading and handle the anchored position its knob must take.
    struct Case {
        glm::vec2 offset;  // screen pixels from the background's centre
        glm::vec2 input;
        glm::vec2 handle;
    };
    // Offsets are divided by the half size of 150. 10 / 150 is about 0.07, under the dead zone of
    // 0.1, so it reads zero; 75 / 150 is 0.5 and is not rescaled for the dead zone, unlike a
    // gamepad stick. Past the rim only the direction counts, so (250, 250) gives 0.7071 per axis
    // and puts the handle at 0.7071 * 150 = 106.066.
    const Case cases[] = {
        {{10, 0}, {0, 0}, {0, 0}},  // inside the dead zone (0.1 of 150 px)
        {{75, 0}, {0.5f, 0}, {75, 0}},
        {{0, -250}, {0, -1}, {0, -150}},  // beyond the rim: normalised
        {{250, 250}, {0.7071068f, 0.7071068f}, {106.066f, 106.066f}},
    };
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    TouchStick& stick = MakeTouchStick(canvas.GetObject(), {960, 540});
    PointerInput& pointers = PointerInput::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.offset.x) + "," +
                     ::testing::PrintToString(c.offset.y));
        // A press alone sets the stick, measured from the background's centre and not from where
        // the finger landed; no move is needed.
        pointers.Down(glm::vec2(960, 540) + c.offset, 0);
        EXPECT_NEAR(stick.Horizontal(), c.input.x, 1e-4f);
        EXPECT_NEAR(stick.Vertical(), c.input.y, 1e-4f);
        const glm::vec2 h = stick.Handle()->AnchoredPosition();
        EXPECT_NEAR(h.x, c.handle.x, 1e-2f);
        EXPECT_NEAR(h.y, c.handle.y, 1e-2f);
        pointers.Up(glm::vec2(960, 540) + c.offset, 0);
        EXPECT_EQ(stick.Direction(), glm::vec2(0.f));
        EXPECT_EQ(stick.Handle()->AnchoredPosition(), glm::vec2(0.f));
    }
    // A scaled canvas measures in screen pixels of the scaled background.
    canvas.SetConstantScale(2.f);
    Step();
    pointers.Down({960 + 150, 540}, 0);
    // At scale 2 the half size is 300 screen pixels, so 150 is now half way.
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
    stick.SetEnabled(false);
    EXPECT_EQ(stick.Direction(), glm::vec2(0.f));
    stick.SetEnabled(true);
    // -1 means that no pointer holds the stick. Pointer 0 was never lifted, yet enabling the stick
    // again does not give it back.
    EXPECT_EQ(stick.PointerId(), -1);
    // Handle range widens the reach.
    stick.SetHandleRange(2.f);
    pointers.Down({960 + 150, 540}, 0);
    // The reach is now 300 * 2 = 600 pixels, and 150 / 600 = 0.25.
    EXPECT_NEAR(stick.Horizontal(), 0.25f, 1e-4f);
    // Out-of-range settings throw instead of being clamped; a handle range of zero would leave no
    // distance to measure against.
    EXPECT_THROW(stick.SetDeadZone(1.5f), eng::ArgumentError);
    EXPECT_THROW(stick.SetHandleRange(0.f), eng::ArgumentError);
}

TEST_F(ScreenControls, ScreenStickClampsAtItsRangeAndReturnsOnReleaseAndDisable) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    ScreenStick& stick = MakeScreenStick(canvas.GetObject(), {960, 540});
    // Taken before any drag, because the stick moves its own box and must come back to exactly
    // this place.
    const glm::vec2 rest = eng::ui::BoxOf(stick.GetObject()).AnchoredPosition();
    PointerInput& pointers = PointerInput::Instance();
    pointers.Down({960, 540}, 6);
    pointers.Move({960, 540 + 250}, 6);
    EXPECT_NEAR(stick.Value().y, 1.f, 1e-5f);
    // The pointer went 250 up, but value and box both stop at the range of 100.
    EXPECT_NEAR(eng::ui::BoxOf(stick.GetObject()).AnchoredPosition().y, rest.y + 100.f, 1e-3f);
    // Another pointer's moves are not followed.
    pointers.Down({100, 100}, 7);
    pointers.Move({300, 100}, 7);
    EXPECT_NEAR(stick.Value().y, 1.f, 1e-5f);
    Step();
    EXPECT_NEAR(PadValue("right-stick").y, 1.f, 1e-5f);
    // Release is called while pointer 6 is still down. The value and the box go back at once, the
    // pad control with the next update.
    stick.Release();
    EXPECT_EQ(stick.Value(), glm::vec2(0.f));
    EXPECT_EQ(eng::ui::BoxOf(stick.GetObject()).AnchoredPosition(), rest);
    Step();
    EXPECT_EQ(PadValue("right-stick"), glm::vec2(0.f));
    // Ends the pointer whose stick was already released, so that the same id can press again
    // below.
    pointers.Up({960, 790}, 6);

    pointers.Down({960, 540}, 6);
    pointers.Move({960 - 50, 540}, 6);
    // Disabling in mid-drag must clear the pad control and put the box back, just as a release
    // does.
    stick.SetEnabled(false);
    Step();
    EXPECT_EQ(PadValue("right-stick"), glm::vec2(0.f));
    EXPECT_EQ(eng::ui::BoxOf(stick.GetObject()).AnchoredPosition(), rest);
}

TEST_F(ScreenControls, ControlPathsMustNameAFittingScreenPadControl) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    // One plain box carries both widgets in turn, since only the path checks matter and no pointer
    // is involved.
    eng::GameObject& o = MakeBox(canvas.GetObject(), "B", {0, 0}, {10, 10});
    auto& button = o.AddComponent<ScreenButton>();
    // A keyboard path is fine in a binding but not here, because these widgets feed the screen
    // pad. The control must also fit the widget: a button refuses a stick, and a stick refuses a
    // button.
    EXPECT_THROW(button.SetControlPath("keyboard/w"), eng::ArgumentError);
    EXPECT_THROW(button.SetControlPath("gamepad/left-stick"), eng::ArgumentError);
    EXPECT_NO_THROW(button.SetControlPath("gamepad/start"));
    auto& stick = o.AddComponent<ScreenStick>();
    EXPECT_THROW(stick.SetControlPath("gamepad/start"), eng::ArgumentError);
    EXPECT_THROW(stick.SetMovementRange(0.f), eng::ArgumentError);
}

TEST_F(ScreenControls, TemplatesNameTheControlsWithTheirFields) {
    RegisterInputTypes(engine().Types());
    RegisterInputTypes(engine().Types());  // a second call changes nothing
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"eng.input.ScreenButton", {"controlPath"}},
        {"eng.input.ScreenStick", {"controlPath", "movementRange"}},
        {"eng.input.TouchStick", {"background", "handle", "deadZone", "handleRange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const eng::TypeInfo* info = engine().Types().Find(c.type);
        // Stops the test if the type is not registered, since the lines below dereference info.
        ASSERT_NE(info, nullptr);
        // A registered type must also carry a way to add the component to an object, not just a
        // list of fields.
        EXPECT_TRUE(static_cast<bool>(info->addTo));
        for (const char* f : c.fields)
            EXPECT_NE(info->Field(f), nullptr) << f;
    }
}

}  // namespace
