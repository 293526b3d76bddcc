/*
 * Tests the input wrapper built from a textual action description: the actions and bindings it
 * creates, the way device state reaches them, and the lifetime of callbacks and actions. Most
 * tests enable the wrapper, add a device, set a control and call Step, because values and
 * callbacks are checked after the step that processes the change. A receiver that logs handler and
 * phase makes the callback order visible. The last two tests cover the errors raised for a
 * description that lacks an action and for use after disposal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/InputSystem/PlayerInput.h"
#include "engine/core/errors.h"
#include "tests/engine/input/input_fixture.h"

namespace {

using namespace eng::input;
using Marrowfen::Quillory::IPlayerActions;
using Marrowfen::Quillory::PlayerInput;

using PlayerInputTest = InputTest;

constexpr float kEps = 1e-4f;

// Counts the callbacks each handler received.
struct Receiver : IPlayerActions {
    // Entries read label:phase, such as DiveKey:performed. Some labels are shorter than the action
    // name: TestKillBtn logs as Kill and LeftMouseShot as Left.
    std::vector<std::string> calls;
    void Note(const char* name, const ActionContext& c) {
        calls.push_back(std::string(name) + ":" + std::string(PhaseName(c.phase)));
    }
    void OnMoveJoyStick(const ActionContext& c) override { Note("Move", c); }
    void OnShotJoyStick(const ActionContext& c) override { Note("Shot", c); }
    void OnDiveBtn(const ActionContext& c) override { Note("DiveBtn", c); }
    void OnSkillBtn(const ActionContext& c) override { Note("SkillBtn", c); }
    void OnTestKillBtn(const ActionContext& c) override { Note("Kill", c); }
    void OnSkillJoyStick(const ActionContext& c) override { Note("SkillJoy", c); }
    void OnClick(const ActionContext& c) override { Note("Click", c); }
    void OnMousePosition(const ActionContext& c) override { Note("MousePos", c); }
    void OnTestPauseAI(const ActionContext& c) override { Note("PauseAI", c); }
    void OnDiveKey(const ActionContext& c) override { Note("DiveKey", c); }
    void OnLeftMouseShot(const ActionContext& c) override { Note("Left", c); }
    void OnRightMouseSkill(const ActionContext& c) override { Note("Right", c); }
};

// Row i is compared with action i, so reordering the description fails here even though a lookup
// by name would still work. The paths are compared as a list as well, which fixes the order of the
// bindings within an action.
TEST_F(PlayerInputTest, TheMapHoldsTheTwelveActionsInOrderWithTheirBindings) {
    struct Row {
        const char* name;
        ActionKind kind;
        ValueType type;
        Interaction interaction;
        bool initialCheck;
        // MoveJoyStick, for example, lists WASD once; the keys behind it get no entries of their
        // own.
        std::vector<std::string> paths;  // a composite by its name
    };
    const Row rows[] = {
        {"MoveJoyStick",
         ActionKind::Value,
         ValueType::Vector2,
         Interaction::None,
         true,
         {"gamepad/left-stick", "joystick/stick", "WASD"}},
        {"ShotJoyStick",
         ActionKind::Value,
         ValueType::Vector2,
         Interaction::None,
         true,
         {"gamepad/right-stick", "joystick/stick"}},
        {"DiveBtn",
         ActionKind::Button,
         ValueType::Button,
         Interaction::Press,
         false,
         {"gamepad/select"}},
        {"SkillBtn",
         ActionKind::Button,
         ValueType::Button,
         Interaction::Tap,
         false,
         {"gamepad/start"}},
        {"TestKillBtn",
         ActionKind::Button,
         ValueType::Button,
         Interaction::None,
         false,
         {"keyboard/k"}},
        {"SkillJoyStick",
         ActionKind::Value,
         ValueType::Vector2,
         Interaction::None,
         true,
         {"joystick/stick", "gamepad/right-stick"}},
        {"Click", ActionKind::Value, ValueType::Any, Interaction::None, true, {"mouse/left"}},
        {"MousePosition",
         ActionKind::Value,
         ValueType::Vector2,
         Interaction::None,
         true,
         {"mouse/position"}},
        {"TestPauseAI",
         ActionKind::Button,
         ValueType::Button,
         Interaction::None,
         false,
         {"keyboard/f7"}},
        {"DiveKey",
         ActionKind::Button,
         ValueType::Button,
         Interaction::None,
         false,
         {"keyboard/space"}},
        {"LeftMouseShot",
         ActionKind::Button,
         ValueType::Button,
         Interaction::None,
         false,
         {"mouse/left"}},
        {"RightMouseSkill",
         ActionKind::Button,
         ValueType::Button,
         Interaction::None,
         false,
         {"mouse/right"}},
    };
    PlayerInput wrapper(input());
    EXPECT_EQ(wrapper.asset->Name(), "PlayerInput");
    EXPECT_TRUE(wrapper.controlSchemes().empty());
    ASSERT_EQ(wrapper.asset->Maps().size(), 1u);
    EXPECT_EQ(wrapper.m_Player->Name(), "Player");
    auto actions = wrapper.Actions();
    // This has to stop the test on a mismatch, since the loop below indexes actions by the row
    // count.
    ASSERT_EQ(actions.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        InputAction& a = *actions[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a.Name(), row.name);
        EXPECT_FALSE(a.Id().empty());
        EXPECT_EQ(a.Kind(), row.kind);
        EXPECT_EQ(a.Type(), row.type);
        EXPECT_EQ(a.GetInteraction(), row.interaction);
        EXPECT_EQ(a.InitialStateCheck(), row.initialCheck);
        std::vector<std::string> paths;
        for (const InputBinding& b : a.Bindings())
            paths.push_back(b.IsComposite() ? b.name : b.path);
        EXPECT_EQ(paths, row.paths);
    }
    // The tap sits on the binding, not on the action, which is why the table above gives None for
    // the same action.
    EXPECT_EQ(wrapper.FindAction("TestKillBtn")->Bindings()[0].interaction, Interaction::Tap);
    // Addresses are compared: the typed accessor and the lookup by map and action name must give
    // the same object, not two equal ones.
    EXPECT_EQ(&wrapper.Player().DiveKey(), wrapper.FindAction("Player/DiveKey"));
    EXPECT_EQ(&wrapper.Player().RightMouseSkill(), actions.back());
}

TEST_F(PlayerInputTest, KeysAndTheGamepadReachTheirActions) {
    PlayerInput wrapper(input());
    // Enabled before any of the devices below is added, so actions must also pick up devices that
    // arrive later.
    wrapper.Enable();
    auto p = wrapper.Player();
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    const int pad = input().AddDevice(DeviceKind::Gamepad);
    Set(kb, "w", 1.f);
    Step();
    EXPECT_NEAR(p.MoveJoyStick().ReadVector2().y, 1.f, kEps);
    EXPECT_NEAR(p.MoveJoyStick().ReadVector2().x, 0.f, kEps);
    // W is released in the same step in which D goes down; with both held, y would not return to
    // zero.
    Set(kb, "w", 0.f);
    Set(kb, "d", 1.f);
    Step();
    EXPECT_NEAR(p.MoveJoyStick().ReadVector2().x, 1.f, kEps);
    EXPECT_NEAR(p.MoveJoyStick().ReadVector2().y, 0.f, kEps);

    // Two actions are bound to the right stick, and one must not consume the value before the
    // other reads it.
    Set(pad, "right-stick", glm::vec2(0.f, 1.f));
    Step();
    EXPECT_NEAR(p.ShotJoyStick().ReadVector2().y, 1.f, kEps);
    EXPECT_NEAR(p.SkillJoyStick().ReadVector2().y, 1.f, kEps);

    // The screen pad's select drives the dive button.
    Set(input().ScreenPadId(), "select", 1.f);
    Step();
    EXPECT_GT(p.DiveBtn().ReadFloat(), 0.5f);
    EXPECT_TRUE(p.DiveBtn().WasTriggered());
}

TEST_F(PlayerInputTest, ADisabledActionGivesNoInput) {
    PlayerInput wrapper(input());
    wrapper.Enable();
    auto p = wrapper.Player();
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    // Disabled before the key goes down, so the press must leave the value, the pressed state and
    // the trigger untouched.
    p.DiveKey().Disable();
    Set(kb, "space", 1.f);
    Step();
    EXPECT_EQ(p.DiveKey().ReadFloat(), 0.f);
    EXPECT_FALSE(p.DiveKey().IsPressed());
    EXPECT_FALSE(p.DiveKey().WasTriggered());
    // Disabling one action leaves the map itself enabled; the map reports disabled once it is
    // switched off as a whole.
    EXPECT_TRUE(p.enabled());
    p.Disable();
    EXPECT_FALSE(p.enabled());
}

TEST_F(PlayerInputTest, CallbackReceiversAreAddedOnceReplacedAndRemoved) {
    PlayerInput wrapper(input());
    wrapper.Enable();
    auto p = wrapper.Player();
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    // The wrapper stores plain pointers to its receivers, so a receiver has to stay alive while it
    // is registered. Both are out of the list before this test ends.
    Receiver first;
    Receiver second;
    p.AddCallbacks(&first);
    // Adding the same receiver again and adding null are both ignored. A duplicate entry would log
    // every phase twice, giving four calls below instead of two.
    p.AddCallbacks(&first);
    p.AddCallbacks(nullptr);
    EXPECT_EQ(wrapper.m_PlayerActionsCallbackInterfaces.size(), 1u);
    Set(kb, "space", 1.f);
    Step();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"DiveKey:started", "DiveKey:performed"}));

    // The swap happens while the key is still held. The new receiver therefore sees just the
    // release, and the old one stays at its two calls.
    p.SetCallbacks(&second);
    EXPECT_EQ(wrapper.m_PlayerActionsCallbackInterfaces, (std::vector<IPlayerActions*>{&second}));
    Set(kb, "space", 0.f);
    Step();
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"DiveKey:canceled"}));

    p.RemoveCallbacks(&second);
    EXPECT_TRUE(wrapper.m_PlayerActionsCallbackInterfaces.empty());
    Set(kb, "space", 1.f);
    Step();
    // The one call is the earlier cancel; the new press must not reach a removed receiver.
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(PlayerInputTest, ADescriptionWithoutAnActionIsRefused) {
    std::string description(PlayerInput::Description());
    // The closing quote belongs to the search text, so a longer name that starts the same way
    // cannot match. The assertion below catches a change in the description's spacing, which would
    // make the replacement miss.
    const std::string key = R"("name": "DiveKey")";
    const auto at = description.find(key);
    ASSERT_NE(at, std::string::npos);
    description.replace(at, key.size(), R"("name": "DiveKey2")");
    try {
        PlayerInput wrapper(input(), description);
        // Reached when the constructor accepts the renamed action; the wrapper looks its actions
        // up by name, so it should throw before this.
        FAIL() << "no error";
    } catch (const eng::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("DiveKey"), std::string::npos) << e.what();
    }
}

TEST_F(PlayerInputTest, AnActionUsedAfterDisposeRaisesTheDisposedError) {
    PlayerInput wrapper(input());
    wrapper.Enable();
    // Fetched before Dispose and read after it, like an action a caller has cached: the read must
    // raise an error instead of returning a value.
    InputAction& dive = wrapper.Player().DiveBtn();
    wrapper.Disable();
    wrapper.Dispose();
    EXPECT_THROW(dive.ReadFloat(), eng::ObjectDisposedError);
}

}  // namespace
