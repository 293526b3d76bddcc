/*
 * Feeds made-up keyboards and gamepads into input actions and checks the values, phases and
 * callbacks that come out. A test builds an action set from JSON, enables it, adds devices, sets
 * control values and calls Step; only then does the action reflect the new values. Several tests
 * run a table of cases through one set or one set per case, so controls are reset or devices
 * removed in between. The last tests cover callbacks that change the action, disposal, and a set
 * that outlives its engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/input/input_fixture.h"

using namespace eng::input;

namespace {

using Actions = InputTest;

// Tolerance for values that went through normalizing or the dead zone and are not exact floats.
constexpr float kEps = 1e-4f;

// Counts one action's callbacks by phase.
struct Recorder {
    int started = 0;
    int performed = 0;
    int canceled = 0;
    void OnStarted(const ActionContext&) { ++started; }
    void OnPerformed(const ActionContext&) { ++performed; }
    void OnCanceled(const ActionContext&) { ++canceled; }
    // The delegates hold the address of this recorder, so it must stay in place while the action
    // can still call it. They also compare by object and method, which lets a test remove one by
    // building an equal one.
    void Attach(InputAction& a) {
        a.Started().Add(ENG_METHOD(this, &Recorder::OnStarted));
        a.Performed().Add(ENG_METHOD(this, &Recorder::OnPerformed));
        a.Canceled().Add(ENG_METHOD(this, &Recorder::OnCanceled));
    }
};

// One two-axis value action. The initial check lets a stick that is already held count as soon as
// the action is enabled.
const char* kMoveActions =
    R"([{"name": "Move", "id": "{a1}", "kind": "value", "type": "vector2", "initialCheck": true}])";
// The order matters: the stick comes before the key composite, and the earlier binding wins when
// both are equally strong.
const char* kMoveBindings = R"([
    {"id": "b1", "action": "Move", "path": "gamepad/left-stick"},
    {"id": "b2", "action": "Move", "composite": "dpad2d", "name": "WASD",
     "parts": {"up": "keyboard/w", "down": "keyboard/s", "left": "keyboard/a",
               "right": "keyboard/d"}}])";

TEST_F(Actions, WasdCompositeGivesUnitDirections) {
    struct Case {
        std::vector<std::string> keys;
        glm::vec2 expected;
    };
    // One over the square root of two. W and D together point to (1, 1), and the composite scales
    // that to length 1, giving about 0.707 on each axis.
    const float d = 0.70710678f;
    const Case cases[] = {
        {{"w"}, {0, 1}},      {{"d"}, {1, 0}}, {{"w", "d"}, {d, d}},
        {{"w", "s"}, {0, 0}}, {{}, {0, 0}},    {{"a", "s"}, {-d, -d}},
    };
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        // All cases share one keyboard and a key stays down until it is set back, so every key is
        // released before the next combination.
        for (const char* k : {"w", "a", "s", "d"})
            Set(kb, k, 0.f);
        for (const std::string& k : c.keys)
            Set(kb, k, 1.f);
        Step();
        EXPECT_NEAR(move.ReadVector2().x, c.expected.x, kEps);
        EXPECT_NEAR(move.ReadVector2().y, c.expected.y, kEps);
        // W and S cancel to zero, and an action at zero reports device -1 even though both keys
        // are held.
        EXPECT_EQ(move.ActiveDeviceId(), c.expected == glm::vec2(0) ? -1 : kb);
    }
}

TEST_F(Actions, LargestMagnitudeDrivesTheValueAndTheEarlierBindingWinsTies) {
    struct Case {
        const char* name;
        // The raw stick position, before the dead zone. The dead zone rescales as well as cuts: a
        // raw -0.55 reads as -0.5.
        glm::vec2 stick;
        bool w;
        glm::vec2 expected;
        const char* control;
    };
    const Case cases[] = {
        // The pad's 0.5 (after its dead zone) loses against the composite's length 1.
        {"half stick and W", {0.f, -0.55f}, true, {0, 1}, "keyboard/w"},
        // A full stick ties with W: the stick's binding comes first.
        {"full stick and W", {1.f, 0.f}, true, {1, 0}, "gamepad/left-stick"},
        {"stick only", {0.f, -0.55f}, false, {0, -0.5f}, "gamepad/left-stick"},
        {"nothing", {0.f, 0.f}, false, {0, 0}, ""},
    };
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sources are written in every case, so no value is left over from the case before.
        Set(pad, "left-stick", c.stick);
        Set(kb, "w", c.w ? 1.f : 0.f);
        Step();
        EXPECT_NEAR(move.ReadVector2().x, c.expected.x, kEps);
        EXPECT_NEAR(move.ReadVector2().y, c.expected.y, kEps);
        EXPECT_EQ(move.ActiveControl(), c.control);
    }
}

struct PhaseCase {
    const char* name;
    const char* kind;
    const char* interaction;
    double holdSeconds;  // 0 for a value held to the end
    int started, performed, canceled;
    int triggeredFrames;  // frames in which WasTriggered() was true
};

TEST_F(Actions, InteractionsShapePhasesAndTriggeredFrames) {
    // With no interaction a button starts and performs on the press and cancels on the release.
    // Press leaves out the start. A tap starts on the press, then performs if released in time, as
    // at 0.1 s, or cancels when held too long, as at 0.3 s.
    const PhaseCase cases[] = {
        {"button, none", "button", "", 0.3, 1, 1, 1, 1},
        {"button, press", "button", "press", 0.3, 0, 1, 1, 1},
        {"tap released at 0.1 s", "button", "tap", 0.1, 1, 1, 0, 1},
        {"tap released at 0.3 s", "button", "tap", 0.3, 1, 0, 1, 0},
        // A value action performs at start and on every change: 0.2, then 0.6, then 1.
        {"value, none", "value", "", -1, 1, 3, 1, 3},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string actions = std::string(R"([{"name": "A", "kind": ")") + c.kind +
                                    R"(", "type": "axis", "interaction": ")" + c.interaction +
                                    R"("}])";
        // Each case gets its own set, which goes away at the end of the loop body, so no phase or
        // callback carries over.
        auto set = Make(OneMap(actions, R"([{"action": "A", "path": "gamepad/right-trigger"}])"));
        set->Enable();
        InputAction& a = Action(*set, "A");
        Recorder rec;
        rec.Attach(a);
        const int pad = input().AddDevice(DeviceKind::Gamepad);
        int triggered = 0;
        // Steps once and samples the trigger flag in that same frame. The flag lasts a single
        // frame, so skipping a sample would lose a count.
        auto frame = [&] {
            Step();
            triggered += a.WasTriggered() ? 1 : 0;
        };
        // A negative hold time selects the ramp. Its four frames give three performs, because the
        // repeated 1 is not a change.
        if (c.holdSeconds < 0) {
            for (float v : {0.2f, 0.6f, 1.f, 1.f}) {
                Set(pad, "right-trigger", v);
                frame();
            }
        } else {
            Set(pad, "right-trigger", 1.f);
            frame();
            // The hold is timed from the frame that saw the press. The tiny amount taken off keeps
            // rounding in the summed frame times from adding one more frame.
            const double until = clock().UnscaledTime() + c.holdSeconds - 1e-9;
            while (clock().UnscaledTime() < until)
                frame();
        }
        Set(pad, "right-trigger", 0.f);
        // The first of these frames delivers the release; the other two would reveal any callback
        // or trigger that fired again afterwards.
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(rec.started, c.started);
        EXPECT_EQ(rec.performed, c.performed);
        EXPECT_EQ(rec.canceled, c.canceled);
        EXPECT_EQ(triggered, c.triggeredFrames);
        EXPECT_EQ(a.Phase(), ActionPhase::Waiting);
        // Without this, the next case would have a second gamepad connected beside its own.
        input().RemoveDevice(pad);
    }
}

TEST_F(Actions, TapIsCanceledTheMomentItsTimeRunsOut) {
    auto set = Make(OneMap(R"([{"name": "Tap", "kind": "button", "interaction": "tap"}])",
                           R"([{"action": "Tap", "path": "keyboard/k"}])"));
    set->Enable();
    InputAction& tap = Action(*set, "Tap");
    Recorder rec;
    rec.Attach(tap);
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    Set(kb, "k", 1.f);
    Step();
    // Read after the step, so it is the time of the frame in which the action saw the press.
    const double pressed = clock().UnscaledTime();
    // The key stays down throughout. The limit of one second ends the loop if no cancel comes, and
    // the checks below then fail instead of the test hanging.
    while (rec.canceled == 0 && clock().UnscaledTime() < pressed + 1.0)
        Step();
    const double held = clock().UnscaledTime() - pressed;
    // The cancel comes on the first frame past 0.2 s, so the measured time exceeds the limit by
    // less than about one frame.
    EXPECT_GT(held, 0.2);
    EXPECT_LT(held, 0.2 + EngineTest::kFrameDelta + 1e-9);
    // The later release adds nothing.
    Set(kb, "k", 0.f);
    Step(2);
    EXPECT_EQ(rec.started, 1);
    EXPECT_EQ(rec.performed, 0);
    EXPECT_EQ(rec.canceled, 1);
}

TEST_F(Actions, BindingInteractionOverridesTheActionsOwn) {
    auto set = Make(OneMap(R"([{"name": "Kill", "kind": "button"}])",
                           R"([{"action": "Kill", "path": "keyboard/k", "interaction": "tap"}])"));
    set->Enable();
    InputAction& kill = Action(*set, "Kill");
    // The action still reports its own setting, which is none; the tap given on the binding shows
    // only in how the key behaves.
    EXPECT_EQ(kill.GetInteraction(), Interaction::None);
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    Set(kb, "k", 1.f);
    Step();
    EXPECT_FALSE(kill.WasTriggered());  // a tap performs on release
    Set(kb, "k", 0.f);
    Step();
    EXPECT_TRUE(kill.WasTriggered());
    Step();
    EXPECT_FALSE(kill.WasTriggered());
}

TEST_F(Actions, DisablingAnActionInProgressCancelsOnceAndReadsZero) {
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    Recorder rec;
    rec.Attach(move);
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    Set(pad, "left-stick", glm::vec2(0.f, 1.f));
    Step();
    // Asserted because the rest means something only if the action is in progress when it is
    // disabled.
    ASSERT_EQ(move.Phase(), ActionPhase::Performed);
    move.Disable();
    // The second call finds the action already off and sends no further cancel.
    move.Disable();
    EXPECT_EQ(rec.canceled, 1);
    // The stick moves while the action is off. The value must stay zero and no callback may
    // follow, so the performed count stays at the 1 from before.
    Set(pad, "left-stick", glm::vec2(1.f, 0.f));
    Step(2);
    EXPECT_EQ(move.ReadVector2(), glm::vec2(0.f));
    EXPECT_EQ(move.ReadFloat(), 0.f);
    EXPECT_FALSE(move.IsPressed());
    EXPECT_FALSE(move.WasTriggered());
    EXPECT_EQ(rec.performed, 1);
    EXPECT_EQ(rec.canceled, 1);
}

TEST_F(Actions, InitialStateCheckTakesAHeldStickButAButtonNeedsAFreshPress) {
    struct Case {
        const char* name;
        const char* action;
        const char* path;
        const char* control;
        // Whether a control held before enabling is read straight away. Only the value action with
        // the check does so; a button ignores the check.
        bool readsAtEnable;
    };
    const Case cases[] = {
        {"value with the check", R"({"name": "A", "kind": "value", "type": "vector2",
           "initialCheck": true})",
         "gamepad/left-stick", "left-stick", true},
        {"value without the check", R"({"name": "A", "kind": "value", "type": "vector2"})",
         "gamepad/left-stick", "left-stick", false},
        {"button (the check does not apply)", R"({"name": "A", "kind": "button",
           "initialCheck": true})",
         "gamepad/start", "start", false},
        {"button without the check", R"({"name": "A", "kind": "button"})", "gamepad/start", "start",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = Make(OneMap(std::string("[") + c.action + "]",
                               std::string(R"([{"action": "A", "path": ")") + c.path + "\"}]"));
        InputAction& a = Action(*set, "A");
        const int pad = input().AddDevice(DeviceKind::Gamepad);
        // The control is held and stepped before the action is enabled, which is the situation
        // under test. The same vector serves the stick and the button; its x of 1 is enough to
        // press the button.
        Set(pad, c.control, glm::vec2(1.f, 0.f));
        Step();
        a.Enable();
        // Read without a step in between, so the initial check has to happen inside Enable.
        EXPECT_EQ(a.ReadFloat() > 0.5f, c.readsAtEnable);
        Step(2);
        // Two more frames with the control unchanged alter nothing: an ignored control does not
        // sneak in on a later update.
        EXPECT_EQ(a.ReadFloat() > 0.5f, c.readsAtEnable);
        EXPECT_EQ(a.IsPressed(), c.readsAtEnable);
        // Once the ignored control changes it counts.
        Set(pad, c.control, glm::vec2(0.f));
        Step();
        Set(pad, c.control, glm::vec2(1.f, 0.f));
        Step();
        EXPECT_GT(a.ReadFloat(), 0.5f);
        EXPECT_TRUE(a.IsPressed());
        // The pad is still holding its control, so it has to go before the next case adds one of
        // its own.
        input().RemoveDevice(pad);
    }
}

TEST_F(Actions, PressedHasHysteresisBetweenThePressAndReleasePoints) {
    auto set = Make(OneMap(R"([{"name": "T", "kind": "button", "type": "axis"}])",
                           R"([{"action": "T", "path": "gamepad/left-trigger"}])"));
    set->Enable();
    InputAction& t = Action(*set, "T");
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    // The steps depend on their order. A press needs 0.5, and once pressed the action holds at 0.4
    // and lets go at 0.374. After that 0.45 reads as not pressed, although the lower 0.4 did
    // earlier.
    const std::pair<float, bool> steps[] = {{0.49f, false},  {0.5f, true},   {0.4f, true},
                                            {0.374f, false}, {0.45f, false}, {0.6f, true}};
    for (auto [value, pressed] : steps) {
        Set(pad, "left-trigger", value);
        Step();
        EXPECT_EQ(t.IsPressed(), pressed) << value;
        // Only the pressed state has this memory; the value follows the trigger directly.
        EXPECT_FLOAT_EQ(t.ReadFloat(), value);
    }
}

TEST_F(Actions, BindingMaskAndDeviceListRestrictTheSources) {
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    const int pad1 = input().AddDevice(DeviceKind::Gamepad);
    const int pad2 = input().AddDevice(DeviceKind::Gamepad);
    // D and the second stick both have length 1, so the tie goes to the stick. That makes it easy
    // to see when a restriction takes the stick out.
    Set(kb, "d", 1.f);
    Set(pad2, "left-stick", glm::vec2(0.f, -1.f));
    Step();
    EXPECT_EQ(move.ActiveDeviceId(), pad2);  // ties: the stick's binding is first

    // The mask names a single key inside the composite. That is enough to keep the composite alive
    // and to shut out the stick, so the value turns to D's (1, 0).
    set->SetBindingMask("keyboard/d");
    Step();
    EXPECT_EQ(move.ReadVector2(), glm::vec2(1.f, 0.f));
    EXPECT_EQ(set->BindingMask(), std::optional<std::string>("keyboard/d"));
    set->SetBindingMask(std::nullopt);

    // Only the idle first pad may drive the set, so both held controls are ignored and the value
    // is zero.
    set->SetDevices(std::vector<int>{pad1});
    Step();
    EXPECT_EQ(move.ReadVector2(), glm::vec2(0.f));
    set->SetDevices(std::vector<int>{kb, pad1});
    Step();
    EXPECT_EQ(move.ReadVector2(), glm::vec2(1.f, 0.f));
    // An empty optional lifts the restriction, and the second pad wins the tie again.
    set->SetDevices(std::nullopt);
    Step();
    EXPECT_EQ(move.ReadVector2(), glm::vec2(0.f, -1.f));

    // A mask must name a control that exists on the keyboard; a wrong one is reported at once
    // instead of silently matching nothing.
    EXPECT_THROW(set->SetBindingMask("keyboard/nope"), eng::ArgumentError);
}

TEST_F(Actions, FindActionByNameCaseMapPathAndId) {
    auto set = Make(R"({"name": "PlayerInput", "maps": [
        {"name": "Player", "actions": [
            {"name": "DiveBtn", "id": "5f1c0a2e-0001", "kind": "button", "interaction": "press"},
            {"name": "SkillBtn", "id": "5f1c0a2e-0002", "kind": "button"}]},
        {"name": "Menu", "actions": [{"name": "Back", "id": "5f1c0a2e-0003", "kind": "button"}]}
    ]})");
    struct Case {
        const char* query;
        const char* found;  // "" for a miss
    };
    // Names and ids ignore case, and an id works with or without braces. A map prefix is binding:
    // DiveBtn exists, but not in Menu, so that query misses. Empty braces match no action.
    const Case cases[] = {
        {"DiveBtn", "DiveBtn"},
        {"divebtn", "DiveBtn"},
        {"Player/DiveBtn", "DiveBtn"},
        {"player/skillbtn", "SkillBtn"},
        {"Menu/Back", "Back"},
        {"5f1c0a2e-0002", "SkillBtn"},
        {"{5f1c0a2e-0003}", "Back"},
        {"{5F1C0A2E-0001}", "DiveBtn"},
        {"Menu/DiveBtn", ""},
        {"Jump", ""},
        {"{}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        InputAction* a = set->FindAction(c.query);
        EXPECT_EQ(a ? a->Name() : "", c.found);
        // A miss gives null by default. With the second argument true it throws instead, and the
        // message has to contain the query so the caller can see what was wrong.
        if (!a) {
            try {
                set->FindAction(c.query, true);
                ADD_FAILURE() << "no error";
            } catch (const eng::ArgumentError& e) {
                EXPECT_NE(std::string(e.what()).find(c.query), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(Actions, FindBindingAnswersTheIndexInItsActionsList) {
    auto set = Make(OneMap(
        R"([{"name": "Move", "kind": "value", "type": "vector2"},
            {"name": "Shot", "kind": "value", "type": "vector2"}])",
        R"([{"action": "Shot", "path": "gamepad/right-stick"},
            {"action": "Move", "path": "gamepad/left-stick"},
            {"action": "Shot", "path": "joystick/stick"},
            {"action": "Move", "path": "joystick/stick"}])"));
    InputAction* action = nullptr;
    // The search takes the first match in the set's order, which belongs to Shot. The path is the
    // third binding overall but the second of Shot, so the answer is index 1.
    EXPECT_EQ(set->FindBinding("joystick/stick", &action), 1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Name(), "Shot");
    EXPECT_EQ(set->FindBinding("gamepad/left-stick", &action), 0);
    EXPECT_EQ(action->Name(), "Move");
    // A miss returns -1 and also resets the out pointer, so the action found by the previous
    // search is not left behind.
    EXPECT_EQ(set->FindBinding("keyboard/w", &action), -1);
    EXPECT_EQ(action, nullptr);
    ASSERT_EQ(set->Bindings().size(), 4u);
    // The set's own list keeps the order of the data across all actions, unlike the per-action
    // index above.
    EXPECT_EQ(set->Bindings()[0]->path, "gamepad/right-stick");
}

TEST_F(Actions, CallbacksAreRemovedByAnEqualDelegate) {
    auto set = Make(OneMap(R"([{"name": "B", "kind": "button"}])",
                           R"([{"action": "B", "path": "keyboard/space"}])"));
    set->Enable();
    InputAction& b = Action(*set, "B");
    Recorder one, two;
    one.Attach(b);
    two.Attach(b);
    // A newly built delegate removes the earlier one because both name the same object and method.
    // The second attempt finds nothing and answers false, and the other recorder's equally named
    // method stays attached.
    EXPECT_TRUE(b.Performed().Remove(ENG_METHOD(&one, &Recorder::OnPerformed)));
    EXPECT_FALSE(b.Performed().Remove(ENG_METHOD(&one, &Recorder::OnPerformed)));
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    Set(kb, "space", 1.f);
    Step();
    EXPECT_EQ(one.started, 1);
    EXPECT_EQ(one.performed, 0);
    EXPECT_EQ(two.performed, 1);
}

TEST_F(Actions, ACallbackThatDisablesItsActionStopsTheRestOfTheUpdate) {
    auto set = Make(OneMap(R"([{"name": "B", "kind": "button"}])",
                           R"([{"action": "B", "path": "keyboard/space"}])"));
    set->Enable();
    InputAction& b = Action(*set, "B");
    Recorder rec;
    rec.Attach(b);
    // Added after the recorder's own listener, so the recorder counts the start first. Disabling
    // from inside the callback then sends one cancel, and the perform that would have followed is
    // dropped.
    b.Started().Add(
        ActionEvent::Listener(&rec, "disable", [&b](const ActionContext&) { b.Disable(); }));
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    Set(kb, "space", 1.f);
    Step();
    EXPECT_EQ(rec.started, 1);
    EXPECT_EQ(rec.performed, 0);
    EXPECT_EQ(rec.canceled, 1);
    EXPECT_FALSE(b.Enabled());
}

TEST_F(Actions, EveryUseOfADisposedActionThrowsNamingIt) {
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    Recorder rec;
    rec.Attach(move);
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    Set(pad, "left-stick", glm::vec2(1.f, 0.f));
    Step();
    // Disposing the set disposes its actions. The one in progress is canceled once, and a second
    // call does nothing.
    set->Dispose();
    set->Dispose();
    EXPECT_EQ(rec.canceled, 1);
    // Covers reading, enabling, getting an event to subscribe to, listing bindings and searching
    // the set. Each has to throw, including those that would only return something.
    const std::function<void()> uses[] = {
        [&] { move.ReadVector2(); },  [&] { move.ReadFloat(); },        [&] { move.IsPressed(); },
        [&] { move.WasTriggered(); }, [&] { move.Enable(); },           [&] { move.Started(); },
        [&] { move.Bindings(); },     [&] { set->FindAction("Move"); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const eng::ObjectDisposedError& e) {
            EXPECT_NE(std::string(e.what()).find("\""), std::string::npos) << e.what();
        }
    }
    try {
        move.ReadVector2();
    } catch (const eng::ObjectDisposedError& e) {
        // The message names the action with its map in front, which tells apart actions of the
        // same name in different maps.
        EXPECT_NE(std::string(e.what()).find("Player/Move"), std::string::npos) << e.what();
    }
    Step();  // the input system no longer evaluates it
    // The single perform dates from the step before disposal.
    EXPECT_EQ(rec.performed, 1);
}

TEST_F(Actions, ASetOutlivingItsEngineIsLeftAlone) {
    auto set = Make(OneMap(kMoveActions, kMoveBindings));
    set->Enable();
    // Replaces the engine while the set is still held here. The set loses its link to the input
    // system, and reading gives zero rather than throwing as a disposed action would.
    Rebuild(DefaultOptions());
    EXPECT_EQ(set->System(), nullptr);
    EXPECT_EQ(Action(*set, "Move").ReadVector2(), glm::vec2(0.f));
    // Destroys the set inside the test, after its engine is gone, to show that its cleanup does
    // not need the old input system.
    set.reset();
}

}  // namespace
