/*
 * Exercises the input system at the level of its devices: dead zones, queued changes, removal,
 * mouse motion, refusals, ids and the place of the update in the frame. Tests queue control
 * changes with Set or SetControl, let an update apply them through Step or a direct Update call,
 * then read the result from the device or from an action bound to it. A value read before the
 * update is still the old one. The screen pad is there without being added, while other devices
 * must be added to get an id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "tests/engine/input/input_fixture.h"

using namespace eng::input;

namespace {

using Devices = InputTest;

TEST_F(Devices, GamepadSticksGetARadialDeadZoneButTheScreenPadNone) {
    struct Case {
        float length;
        float gamepad;
        float screenPad;
    };
    // The gamepad column is (length - 0.15) / (0.95 - 0.15), clamped to 0 and 1: a length of 0.55
    // gives 0.4 / 0.8 = 0.5, and both 0.95 and 1 give 1. The screen pad column repeats the input.
    const Case cases[] = {
        {0.1f, 0.f, 0.1f},   {0.15f, 0.f, 0.15f}, {0.55f, 0.5f, 0.55f},
        {0.95f, 1.f, 0.95f}, {1.f, 1.f, 1.f},
    };
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    const int screen = input().ScreenPadId();
    const int stick = ControlIndex(DeviceKind::Gamepad, "right-stick");
    // A diagonal keeps its direction.
    const glm::vec2 dir = glm::normalize(glm::vec2(1.f, 1.f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Set(pad, "right-stick", dir * c.length);
        Set(screen, "right-stick", dir * c.length);
        Step();
        const glm::vec2 g = input().Device(pad)->Value(stick);
        // Measuring the length tells a radial dead zone from one applied to each axis. At 0.55 on
        // the diagonal each axis is about 0.389; rescaled separately they would give about 0.299
        // each, a length near 0.42 and not 0.5.
        EXPECT_NEAR(glm::length(g), c.gamepad, 1e-5f);
        if (c.gamepad > 0.f) {
            EXPECT_NEAR(g.x, g.y, 1e-6f);
        }
        EXPECT_NEAR(glm::length(input().Device(screen)->Value(stick)), c.screenPad, 1e-5f);
    }
}

TEST_F(Devices, TheDeadZoneFollowsItsSetting) {
    // The second value is the lower bound of the dead zone. The upper bound stays at 0.95, so 0.45
    // falls inside the zone, and 0.725 becomes (0.725 - 0.5) / (0.95 - 0.5) = 0.5.
    input().SetSettings({0.2, 0.5f});
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    Set(pad, "left-stick", glm::vec2(0.f, 0.45f));
    Step();
    EXPECT_EQ(input().Device(pad)->Value(0), glm::vec2(0.f));
    Set(pad, "left-stick", glm::vec2(0.f, 0.725f));
    Step();
    EXPECT_NEAR(input().Device(pad)->Value(0).y, 0.5f, 1e-5f);
}

TEST_F(Devices, ChangesWaitForTheNextUpdateAndApplyInArrivalOrder) {
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    const int w = ControlIndex(DeviceKind::Keyboard, "w");
    // Down, up and down again before any update: the last change queued must decide the value, so
    // applying them in another order could leave the key up.
    Set(kb, "w", 1.f);
    Set(kb, "w", 0.f);
    Set(kb, "w", 1.f);
    EXPECT_EQ(input().Device(kb)->Value(w).x, 0.f);
    // Update is called directly instead of through Step, so the test counts single updates.
    input().Update(0.0);
    EXPECT_EQ(input().Device(kb)->Value(w).x, 1.f);
    // Later by one update: down now, up at the update after.
    input().SetControl(kb, "w", 0.f, 1);
    input().Update(0.0);
    EXPECT_EQ(input().Device(kb)->Value(w).x, 1.f);
    input().Update(0.0);
    EXPECT_EQ(input().Device(kb)->Value(w).x, 0.f);
}

TEST_F(Devices, RemovalAndReleaseAllZeroEveryControl) {
    auto set = Make(OneMap(R"([{"name": "Move", "kind": "value", "type": "vector2"},
                               {"name": "Fire", "kind": "button"},
                               {"name": "Point", "kind": "value", "type": "vector2"}])",
                           R"([{"action": "Move", "path": "gamepad/left-stick"},
                               {"action": "Fire", "path": "mouse/left"},
                               {"action": "Fire", "path": "keyboard/f"},
                               {"action": "Point", "path": "mouse/position"}])"));
    set->Enable();
    InputAction& move = Action(*set, "Move");
    InputAction& fire = Action(*set, "Fire");
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    const int mouse = input().AddDevice(DeviceKind::Mouse);
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    Set(pad, "left-stick", glm::vec2(0.f, 1.f));
    Set(mouse, "left", 1.f);
    Set(mouse, "position", glm::vec2(300.f, 200.f));
    Step();
    // Both actions must be live here, or the zero readings after the removal and the release would
    // prove nothing.
    ASSERT_TRUE(fire.IsPressed());
    ASSERT_EQ(move.ReadVector2(), glm::vec2(0.f, 1.f));

    // Only the first removal succeeds. A second one, or one aimed at the screen pad, returns false
    // and does not throw, whereas feeding a removed device does throw.
    EXPECT_TRUE(input().RemoveDevice(pad));
    EXPECT_FALSE(input().RemoveDevice(pad));
    EXPECT_FALSE(input().RemoveDevice(input().ScreenPadId()));
    EXPECT_EQ(input().Device(pad), nullptr);
    EXPECT_THROW(Set(pad, "left-stick", glm::vec2(1.f)), eng::ArgumentError);
    Step();
    EXPECT_EQ(move.ReadVector2(), glm::vec2(0.f));

    // The f key is still queued when ReleaseAll runs, while the left mouse button was applied by
    // an earlier step. Fire is bound to both, so it reads as released only if the pending change
    // and the held one are both cancelled.
    Set(kb, "f", 1.f);
    input().ReleaseAll();
    Step();
    EXPECT_FALSE(fire.IsPressed());
    for (const auto& d : input().Devices()) {
        for (int c = 0; c < d->ControlCount(); ++c) {
            if (!(d->Kind() == DeviceKind::Mouse &&
                  c == ControlIndex(DeviceKind::Mouse, "position"))) {
                EXPECT_EQ(d->Value(c), glm::vec2(0.f)) << d->Name() << " " << c;
            }
        }
    }
    // The pointer stays where it is.
    EXPECT_EQ(Action(*set, "Point").ReadVector2(), glm::vec2(300.f, 200.f));
}

TEST_F(Devices, MouseDeltaIsTheMotionOfOneUpdate) {
    const int mouse = input().AddDevice(DeviceKind::Mouse);
    const int delta = ControlIndex(DeviceKind::Mouse, "delta");
    Set(mouse, "position", glm::vec2(10.f, 10.f));
    Set(mouse, "position", glm::vec2(15.f, 30.f));
    Step();
    // Delta adds up the moves of one update, starting from a pointer at zero: (10, 10) + (5, 20) =
    // (15, 30).
    EXPECT_EQ(input().Device(mouse)->Value(delta), glm::vec2(15.f, 30.f));
    // A step without any move has to bring the delta back to zero, although the position stays.
    Step();
    EXPECT_EQ(input().Device(mouse)->Value(delta), glm::vec2(0.f));
}

TEST_F(Devices, UnknownControlsAndBadValuesAreRefusedNamingWhatIsAllowed) {
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    try {
        // Gamepads have a left-trigger but no plain "trigger"; the error must quote the bad name
        // and list the valid ones.
        input().SetControl(pad, "trigger", 1.f);
        ADD_FAILURE() << "no error";
    } catch (const eng::ArgumentError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("\"trigger\""), std::string::npos) << text;
        EXPECT_NE(text.find("left-trigger"), std::string::npos) << text;
    }
    // NaN is refused by the call itself and so never gets into the queue.
    EXPECT_THROW(input().SetControl(pad, "a", std::nanf("")), eng::ArgumentError);
    EXPECT_THROW(input().SetControl(999, "a", 1.f), eng::ArgumentError);
}

TEST_F(Devices, DeviceIdsAreNeverReused) {
    const int a = input().AddDevice(DeviceKind::Gamepad);
    input().RemoveDevice(a);
    const int b = input().AddDevice(DeviceKind::Gamepad);
    // If ids came back, code still holding the id of a removed pad would address the new one
    // without noticing.
    EXPECT_NE(a, b);
    EXPECT_NE(b, input().ScreenPadId());
    EXPECT_TRUE(input().Device(input().ScreenPadId())->IsScreenPad());
}

// Reads an action in the fixed step, to see where the input update sits in the frame.
class FixedReader : public eng::Component {
public:
    // Not owned, and read without a null check, so it must be set before the first fixed step.
    eng::input::InputAction* action = nullptr;
    // Gets one reading per fixed step, so its size also tells how many steps ran.
    std::vector<float> seen;
    void OnFixedStep() override { seen.push_back(action->ReadFloat()); }
};

TEST_F(Devices, TheInputUpdateRunsAfterFrameStartAndBeforeTheFixedSteps) {
    // One fixed step per frame.
    eng::EngineOptions options = DefaultOptions();
    options.fixedDelta = EngineTest::kFrameDelta;
    // Rebuild comes first because the set, the device, the hook and the reader below are all made
    // on the engine that then runs.
    Rebuild(options);
    auto set = Make(OneMap(R"([{"name": "B", "kind": "button"}])",
                           R"([{"action": "B", "path": "keyboard/space"}])"));
    set->Enable();
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    // A change fed in the frame-start phase (as a windowed backend feeds) counts this frame.
    bool feed = false;
    engine().AddPhaseHook(eng::FramePhase::FrameStart, [&] {
        if (feed)
            Set(kb, "space", 1.f);
        // Cleared in the same hook, so the press is queued once for each time the test raises the
        // flag.
        feed = false;
    });
    auto& reader = world().CreateObject("Reader").AddComponent<FixedReader>();
    reader.action = &Action(*set, "B");
    // Readings from these frames are thrown away, which leaves exactly the frame that was fed.
    Step(3);
    reader.seen.clear();
    feed = true;
    Step();
    ASSERT_EQ(reader.seen.size(), 1u);
    // A reading of 1 needs the order hook, input update, fixed step within one frame. With the
    // update ahead of the hook or behind the fixed step, the reader would still see 0.
    EXPECT_EQ(reader.seen.front(), 1.f);
}

}  // namespace
