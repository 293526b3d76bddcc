/*
 * Parses JSON input descriptions into action sets and checks both outcomes: a complete description
 * must read back field by field, and a faulty one must be refused with an error that says where
 * and why. Texts go through the fixture's Make, which hands them to ActionSet::FromJson together
 * with the engine's input system. All the faulty texts in the table meet the same input system, so
 * the test ends by pressing a key and stepping a frame to show that the failed parses left it
 * usable.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/input/input_fixture.h"

using namespace eng::input;

namespace {

using Description = InputTest;

TEST_F(Description, AFullDescriptionReadsBackAsWritten) {
    auto set = Make(R"({ "name": "PlayerInput",
      "maps": [ { "name": "Player", "id": "0c1d",
                  "actions":  [ { "name": "MoveJoyStick", "id": "a-1", "kind": "value",
                                  "type": "vector2", "interaction": "", "initialCheck": true },
                                { "name": "TestKillBtn", "id": "a-2", "kind": "button" } ],
                  "bindings": [ { "id": "b-1", "action": "MoveJoyStick", "path": "gamepad/left-stick" },
                                { "id": "b-2", "action": "MoveJoyStick", "composite": "dpad2d", "name": "WASD",
                                  "parts": { "up": "keyboard/w", "down": "keyboard/s",
                                             "left": "keyboard/a", "right": "keyboard/d" } },
                                { "id": "b-3", "action": "TestKillBtn", "path": "keyboard/k",
                                  "interaction": "tap" } ] } ],
      "schemes": [] })");
    EXPECT_EQ(set->Name(), "PlayerInput");
    ASSERT_EQ(set->Maps().size(), 1u);
    EXPECT_EQ(set->Maps()[0]->Id(), "0c1d");
    EXPECT_TRUE(set->ControlSchemes().empty());
    // Actions and bindings keep the order of the JSON, which is why the checks below can go by
    // index.
    ASSERT_EQ(set->Actions().size(), 2u);
    InputAction& move = *set->Actions()[0];
    EXPECT_EQ(move.Name(), "MoveJoyStick");
    EXPECT_EQ(move.Id(), "a-1");
    EXPECT_EQ(move.Kind(), ActionKind::Value);
    EXPECT_EQ(move.Type(), ValueType::Vector2);
    EXPECT_EQ(move.GetInteraction(), Interaction::None);
    EXPECT_TRUE(move.InitialStateCheck());
    // Bindings are grouped under the action they name: of the three in the map, b-1 and b-2 land
    // here and b-3 lands on TestKillBtn.
    ASSERT_EQ(move.Bindings().size(), 2u);
    EXPECT_EQ(move.Bindings()[1].name, "WASD");
    // The right part, written fourth in the JSON, is read at index 3.
    EXPECT_EQ(move.Bindings()[1].parts[3], "keyboard/d");
    InputAction& kill = *set->Actions()[1];
    // TestKillBtn is written without a type or an initialCheck; kind "button" alone must give it
    // the Button value type and no initial check.
    EXPECT_EQ(kill.Type(), ValueType::Button);
    EXPECT_FALSE(kill.InitialStateCheck());
    ASSERT_EQ(kill.Bindings().size(), 1u);
    // The tap is written on the binding and not on the action, so it is read from the binding.
    EXPECT_EQ(kill.Bindings()[0].interaction, Interaction::Tap);
    EXPECT_TRUE(set->Contains(&kill));
    // Parsing does not enable a set; a test that wants its actions to react has to call Enable
    // first.
    EXPECT_FALSE(move.Enabled());
}

TEST_F(Description, FaultsAreRefusedNamingTheirLocation) {
    // Both location and says are looked up as substrings of the error text, so the wording around
    // them can change without breaking a case.
    struct Case {
        const char* name;
        std::string json;
        const char* location;
        const char* says;
    };
    // A valid action shared by the binding cases, so that the binding is the only thing at fault
    // there.
    const std::string okAction = R"({"name": "A", "kind": "button"})";
    // Indices in locations count from zero, and a duplicate is reported at its second occurrence,
    // hence actions[1]. Syntax errors give a text position counted from one: in the first case the
    // second line is two spaces, a brace, "name" in quotes, a colon and a space, which puts the
    // brace found in place of a value at column 12.
    const Case cases[] = {
        {"not JSON", "{\"maps\": [\n  {\"name\": }]}", "line 2, column 12", "not JSON"},
        {"no maps", R"({"name": "x"})", "(top).maps", "missing"},
        {"unknown path",
         OneMap("[" + okAction + "]", R"([{"action": "A", "path": "keyboard/ww"}])"),
         "maps[0].bindings[0].path", "keyboard/ww"},
        {"unknown device", OneMap("[" + okAction + "]", R"([{"action": "A", "path": "wheel/x"}])"),
         "maps[0].bindings[0].path", "devices: keyboard"},
        {"unknown part",
         OneMap("[" + okAction + "]",
                R"([{"action": "A", "composite": "dpad2d", "parts": {"up": "keyboard/w",
                                    "down": "keyboard/s", "left": "keyboard/a", "right": "mouse/wheel"}}])"),
         "maps[0].bindings[0].parts.right", "mouse/wheel"},
        {"unknown action",
         OneMap("[" + okAction + "]", R"([{"action": "B", "path": "keyboard/w"}])"),
         "maps[0].bindings[0].action", "\"B\""},
        {"duplicate name", OneMap("[" + okAction + "," + okAction + "]", "[]"),
         "maps[0].actions[1].name", "twice"},
        {"duplicate id",
         OneMap(
             R"([{"name": "A", "id": "x", "kind": "button"}, {"name": "B", "id": "x", "kind": "button"}])",
             "[]"),
         "maps[0].actions[1].id", "twice"},
        {"unknown kind", OneMap(R"([{"name": "A", "kind": "trigger"}])", "[]"),
         "maps[0].actions[0].kind", "value, button"},
        {"unknown type", OneMap(R"([{"name": "A", "kind": "value", "type": "quaternion"}])", "[]"),
         "maps[0].actions[0].type", "vector2"},
        {"unknown interaction",
         OneMap(R"([{"name": "A", "kind": "button", "interaction": "hold"}])", "[]"),
         "maps[0].actions[0].interaction", "press, tap"},
        {"unknown key", OneMap(R"([{"name": "A", "kind": "button", "processors": ""}])", "[]"),
         "maps[0].actions[0].processors", "unknown key"},
        {"2D part",
         OneMap("[" + okAction + "]",
                R"([{"action": "A", "composite": "dpad2d", "parts": {"up": "gamepad/dpad",
                               "down": "keyboard/s", "left": "keyboard/a", "right": "keyboard/d"}}])"),
         "maps[0].bindings[0].parts.up", "2D"},
        {"wrong value type",
         OneMap(R"([{"name": "A", "kind": "button", "initialCheck": "yes"}])", "[]"),
         "maps[0].actions[0].initialCheck", "true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Make(c.json);
            // Reached only when Make did not throw. ADD_FAILURE records the failure without
            // leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const InputDescriptionError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.location), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
    }
    // Nothing refused stays behind in the input system.
    const int kb = input().AddDevice(DeviceKind::Keyboard);
    // Two of the refused descriptions bind keyboard/w, so this press would reach whatever they had
    // left registered.
    Set(kb, "w", 1.f);
    EXPECT_NO_THROW(Step());
}

}  // namespace
