/*
 * Runs lines of the UI test script that feed input, and checks what they do to actions, pointers
 * and on-screen sticks. The fixture registers the input verbs on a script, then builds and enables
 * one action set whose bindings cover keyboard, mouse, gamepad and joystick. Key, mouse, pad and
 * joystick lines queue control changes that actions see after the next Step, while pointer effects
 * such as presses and clicks show as soon as the line has run. A bad line makes Run return 1 and
 * leaves its message in Error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/action_set.h"
#include "engine/input/input_system.h"
#include "engine/input/input_verbs.h"
#include "engine/input/screen_controls.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::input;

namespace {

class InputVerbs : public UiTest {
public:
    // The verbs are registered before any text runs, and script output is collected in lines for
    // the tests to compare. Move has three bindings, so one action can be driven by a pad, four
    // keys or a joystick in turn.
    InputVerbs() : script_(driver()) {
        script_.SetOutput([this](const std::string& line) { lines.push_back(line); });
        RegisterInputVerbs(script_, engine().Input());
        set_ = ActionSet::FromJson(R"({"maps": [{"name": "Player", "actions": [
              {"name": "Move", "kind": "value", "type": "vector2", "initialCheck": true},
              {"name": "Skill", "kind": "value", "type": "vector2", "initialCheck": true},
              {"name": "Kill", "kind": "button", "interaction": "tap"},
              {"name": "Shoot", "kind": "button"},
              {"name": "Aim", "kind": "value", "type": "vector2"},
              {"name": "Fire", "kind": "button", "type": "axis"},
              {"name": "Joy", "kind": "button"}],
            "bindings": [
              {"action": "Move", "path": "gamepad/left-stick"},
              {"action": "Move", "composite": "dpad2d", "parts": {"up": "keyboard/w",
                "down": "keyboard/s", "left": "keyboard/a", "right": "keyboard/d"}},
              {"action": "Move", "path": "joystick/stick"},
              {"action": "Skill", "path": "gamepad/right-stick"},
              {"action": "Kill", "path": "keyboard/k"},
              {"action": "Shoot", "path": "mouse/left"},
              {"action": "Aim", "path": "mouse/position"},
              {"action": "Fire", "path": "gamepad/right-trigger"},
              {"action": "Joy", "path": "joystick/button-3"}]}]})");
        set_->Enable();
    }

    // Returns 0 on success. The file name passed here is the one that error messages begin with.
    int Run(const std::string& text) { return script_.Run(text, "demo.script"); }
    InputAction& A(const char* name) { return *set_->FindAction(name, true); }
    std::string Error() const { return script_.Error(); }

    // Declared ahead of script_, so it is destroyed later and the output callback keeps a valid
    // target for as long as the script exists.
    std::vector<std::string> lines;

private:
    eng::ui::Script script_;
    std::unique_ptr<ActionSet> set_;
};

TEST_F(InputVerbs, KeysPadsAndJoysticksReachTheActionsAtTheNextUpdate) {
    ASSERT_EQ(Run("key w down\nkey d down"), 0) << Error();
    // Both keys are already down for the script, but no update has run yet.
    EXPECT_EQ(A("Move").ReadVector2(), glm::vec2(0.f));
    Step();
    // Up and right together are normalised: (1, 1) divided by the square root of 2 gives 0.7071 on
    // each axis.
    EXPECT_NEAR(A("Move").ReadVector2().x, 0.7071068f, 1e-5f);
    // A pad line without a number goes to pad 0, which needs no connect line first.
    ASSERT_EQ(Run("key w up\nkey d up\npad-stick left 0 1\npad-trigger right 0.75"), 0) << Error();
    Step();
    EXPECT_EQ(A("Move").ReadVector2(), glm::vec2(0.f, 1.f));
    EXPECT_FLOAT_EQ(A("Fire").ReadFloat(), 0.75f);
    // Disconnecting pad 0 also drops its stick, still held at (0, 1), so that Move can follow the
    // joystick alone.
    ASSERT_EQ(Run("pad 0 disconnect\njoy-stick -1 0\njoy-button 3 down"), 0) << Error();
    Step();
    EXPECT_EQ(A("Move").ReadVector2(), glm::vec2(-1.f, 0.f));
    EXPECT_TRUE(A("Joy").IsPressed());
    // A second pad needs connecting; then both feed the bindings.
    ASSERT_EQ(Run("pad 1 connect\npad-stick 1 right 0.5 0\njoy-stick 0 0"), 0) << Error();
    Step();
    // Pads driven by script get the gamepad dead zone too: (0.5 - 0.15) / 0.8 = 0.4375.
    EXPECT_NEAR(A("Skill").ReadVector2().x, (0.5f - 0.15f) / 0.8f, 1e-5f);
    EXPECT_EQ(lines.back(), "script: joy-stick 0 0");
}

TEST_F(InputVerbs, ATapIsDownInOneUpdateAndUpInTheNext) {
    // One line queues both the press and the release, one update apart; in a single update the
    // action would never be seen pressed.
    ASSERT_EQ(Run("key k tap"), 0) << Error();
    Step();
    EXPECT_TRUE(A("Kill").IsPressed());
    // Kill has the tap interaction, which does not trigger on the press but in the update that
    // sees the release.
    EXPECT_FALSE(A("Kill").WasTriggered());
    Step();
    EXPECT_FALSE(A("Kill").IsPressed());
    EXPECT_TRUE(A("Kill").WasTriggered());
}

TEST_F(InputVerbs, TheMouseLeftButtonAlsoDrivesPointerZero) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    int clicks = 0;
    MakeButton(canvas.GetObject(), "Ok", {0, 0}, {100, 100}).OnClick().Add([&] { ++clicks; });
    ASSERT_EQ(Run("mouse-move 960 540\nmouse left down"), 0) << Error();
    // The pointer is down before any Step, whereas Shoot, fed by the same line, has to wait for
    // the update.
    EXPECT_TRUE(eng::ui::PointerInput::Instance().IsPressed(0));
    Step();
    EXPECT_TRUE(A("Shoot").IsPressed());
    EXPECT_EQ(A("Aim").ReadVector2(), glm::vec2(960.f, 540.f));
    ASSERT_EQ(Run("mouse left up\nmouse right tap"), 0) << Error();
    // The click came with the release, again without a Step, and the right button's tap added
    // none.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(eng::ui::PointerInput::Instance().IsPressed(0));
}

TEST_F(InputVerbs, FingersHoldWidgetsIndependently) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& left =
        MakeImage(canvas.GetObject(), "Left", {-400, 0}, {100, 100}).GetObject();
    auto& leftStick = left.AddComponent<ScreenStick>();
    leftStick.SetControlPath("gamepad/left-stick");
    eng::GameObject& right =
        MakeImage(canvas.GetObject(), "Right", {400, 0}, {100, 100}).GetObject();
    auto& rightStick = right.AddComponent<ScreenStick>();
    rightStick.SetControlPath("gamepad/right-stick");

    // Images sit 400 to either side of the centre at (960, 540), so finger 2 lands at (560, 540)
    // and finger 3, with its offset of 10 upward, at (1360, 550).
    ASSERT_EQ(Run("touch 2 down Canvas/Left\n"
                  "touch 3 down Canvas/Right 0 10\n"
                  "touch 2 move 0 80 4\n"
                  "touch 3 move 100 0"),
              0)
        << Error();
    // The pointer's own report comes before the echo of the line that caused it, so each touch
    // down adds two lines.
    EXPECT_EQ(lines[0], "input: pointer 2 down at (560, 540) on Canvas/Left");
    EXPECT_EQ(lines[1], "script: touch 2 down Canvas/Left");
    EXPECT_EQ(lines[2], "input: pointer 3 down at (1360, 550) on Canvas/Right");
    Step();
    // The stick reaches full deflection at 100 pixels, so a drag of 80 gives 0.8. The value
    // arrives through the screen pad, which has no dead zone to change it.
    EXPECT_NEAR(A("Move").ReadVector2().y, 0.8f, 1e-5f);
    EXPECT_NEAR(A("Skill").ReadVector2().x, 1.f, 1e-5f);
    ASSERT_EQ(Run("touch 3 up"), 0) << Error();
    Step();
    EXPECT_EQ(A("Skill").ReadVector2(), glm::vec2(0.f));
    // Lifting finger 3 must clear its own stick only; finger 2 has not moved.
    EXPECT_NEAR(A("Move").ReadVector2().y, 0.8f, 1e-5f);
    ASSERT_EQ(Run("touch 2 to Canvas/Left -20 0\ntouch 2 up"), 0) << Error();
    // The widget clears its value on release, so no Step is needed to read zero here.
    EXPECT_EQ(leftStick.Value(), glm::vec2(0.f));
}

TEST_F(InputVerbs, BadLinesStopTheScriptWithFileLineAndAllowedValues) {
    eng::ui::Canvas& canvas = MakeCanvas("Canvas");
    MakeButton(canvas.GetObject(), "Covered", {0, 0}, {100, 100});
    // Made after the button, at the same centre and larger, so it covers the button and takes the
    // touches aimed at it.
    MakeImage(canvas.GetObject(), "Cover", {0, 0}, {200, 200});
    struct Case {
        const char* line;
        const char* says;
    };
    // Ranges and words differ between verbs: a stick axis runs from -1 to 1 but a trigger from 0
    // to 1, and tap works for keys and mouse buttons but not for joystick buttons.
    const Case cases[] = {
        {"key ww down", "keys: a-z, 0-9"},
        {"key w hold", "allowed: down, up, tap"},
        {"mouse back down", "allowed: left, right, middle"},
        {"mouse-move 10 x", "bad Y \"x\""},
        {"pad 3 hover", "allowed: connect, disconnect"},
        {"pad 9 connect", "0 to 7"},
        {"pad 2 disconnect", "pad 2 is not connected"},
        {"pad-stick 1 left 0 1", "pad 1 is not connected"},
        {"pad-stick left 2 0", "a number from -1 to 1"},
        {"pad-stick middle 0 0", "allowed: left, right"},
        {"pad-button home down", "buttons: a, b, x, y, select, start"},
        {"pad-trigger left 1.5", "a number from 0 to 1"},
        {"joy-button 40 down", "from 0 to 31"},
        {"joy-button 1 tap", "allowed: down, up"},
        {"touch 99 down Canvas/Cover", "from 0 to 31"},
        {"touch 5 move 1 1", "pointer 5 is not down"},
        {"touch 5 down Canvas/Covered", "blocked by \"Canvas/Cover\""},
        {"touch 5 down Canvas/Nope", "no object at path"},
        {"touch 5 wiggle", "allowed: down, move, to, up"},
        {"touch 5 down Canvas/Cover 10", "both DX and DY"},
        {"key w", "usage: key NAME down|up|tap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The leading comment line puts the bad line second, which shows that comments count
        // towards the reported line number.
        EXPECT_EQ(Run(std::string("# input\n") + c.line), 1);
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix.
        EXPECT_EQ(Error().rfind("demo.script:2: ", 0), 0u) << Error();
        EXPECT_NE(Error().find(c.says), std::string::npos) << Error();
    }
}

}  // namespace
