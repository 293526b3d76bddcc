#pragma once

#include <memory>
#include <string>

#include "engine/input/action_set.h"
#include "engine/input/input_system.h"
#include "tests/support/engine_fixture.h"

// An engine whose input system tests drive directly: devices added by hand, one frame stepped
// per input update.
class InputTest : public EngineTest {
public:
    eng::input::InputSystem& input() { return engine().Input(); }

    // One map "Player" holding the given actions and bindings (JSON array texts).
    static std::string OneMap(const std::string& actions, const std::string& bindings) {
        return R"({"name": "Test", "maps": [{"name": "Player", "id": "{9b1e}", "actions": )" +
               actions + R"(, "bindings": )" + bindings + R"(}], "schemes": []})";
    }

    std::unique_ptr<eng::input::ActionSet> Make(const std::string& json) {
        return eng::input::ActionSet::FromJson(json, input());
    }

    eng::input::InputAction& Action(eng::input::ActionSet& set, const std::string& name) {
        return *set.FindAction(name, true);
    }

    // Queues a control change and runs one frame, so the next input update applies it.
    void Set(int device, const std::string& control, glm::vec2 value) {
        input().SetControl(device, control, value);
    }
    void Set(int device, const std::string& control, float value) {
        input().SetControl(device, control, value);
    }
};
