#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/errors.h"
#include "engine/input/input_action.h"

namespace eng::input {

// A description that cannot be read: the message names the JSON location.
class InputDescriptionError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// A named group of actions enabled and disabled together.
class ActionMap {
public:
    ActionMap(ActionSet& set, std::string name, std::string id);
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Id() const { return id_; }
    ActionSet& Set() const { return *set_; }
    std::span<InputAction* const> Actions() const { return actions_; }
    // The map's bindings in the description's order.
    std::span<const InputBinding* const> Bindings() const { return bindings_; }
    // Exact name; null when absent.
    InputAction* FindAction(std::string_view name) const;

    void Enable();
    void Disable();
    // Any of its actions is enabled.
    bool Enabled() const;

private:
    friend class ActionSet;
    friend struct ActionSetBuilder;
    ActionSet* set_;
    std::string name_;
    std::string id_;
    std::vector<InputAction*> actions_;
    std::vector<const InputBinding*> bindings_;
};

// The maps of one description and what restricts their sources. It joins its input system when
// made and leaves it when disposed or destroyed; the system evaluates its enabled actions in
// map and action order once per frame.
class ActionSet {
public:
    // Reads a JSON description; throws InputDescriptionError naming the JSON location of the
    // first fault, so nothing half-built is ever returned. Its form (unknown keys are faults):
    //   {"name": N, "schemes": [{"name": N}],
    //    "maps": [{"name": N, "id": ID,
    //              "actions": [{"name": N, "id": ID, "kind": "value" | "button",
    //                           "type": "vector2" | "axis" | "button" | "any",
    //                           "interaction": "" | "press" | "tap", "initialCheck": bool}],
    //              "bindings": [{"id": ID, "action": N, "path": "gamepad/left-stick"} |
    //                           {"id": ID, "action": N, "composite": "dpad2d", "name": N,
    //                            "parts": {"up": P, "down": P, "left": P, "right": P}}]}]}
    // A binding may carry its own "interaction". Ids are optional and unique; action names are
    // unique in their map; "type" defaults to "button" for buttons and "any" for values.
    static std::unique_ptr<ActionSet> FromJson(std::string_view json, InputSystem& system);
    // The same on the current engine's input system (InvalidOperationError without an engine).
    static std::unique_ptr<ActionSet> FromJson(std::string_view json);

    explicit ActionSet(InputSystem& system, std::string name = {});
    ~ActionSet();
    ActionSet(const ActionSet&) = delete;
    ActionSet& operator=(const ActionSet&) = delete;

    const std::string& Name() const { return name_; }
    std::span<const std::unique_ptr<ActionMap>> Maps() const { return maps_; }
    ActionMap* FindMap(std::string_view name) const;

    void Enable();
    void Disable();
    // Disables every action and kills it: any later use of one throws ObjectDisposedError. The
    // objects themselves live as long as the set. A second call does nothing.
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    // Only bindings matching the mask's control path take part; nullopt for all. Throws
    // ArgumentError for a path that names no control.
    const std::optional<std::string>& BindingMask() const;
    void SetBindingMask(std::optional<std::string> path);
    // Only these devices (ids) feed the set; nullopt for all.
    const std::optional<std::vector<int>>& Devices() const;
    void SetDevices(std::optional<std::vector<int>> deviceIds);
    const std::vector<std::string>& ControlSchemes() const;

    bool Contains(const InputAction* action) const;
    // Every action, in map and action order.
    std::span<InputAction* const> Actions() const;
    // Every binding, map by map in the description's order.
    std::vector<const InputBinding*> Bindings() const;
    // By exact name, then case-insensitive name, also as "Map/Action", then by id with or
    // without braces. A miss answers null, or throws ArgumentError naming it when asked to.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // The first binding matching the mask path: its index in its action's bindings (and the
    // action), or -1 (and null).
    int FindBinding(std::string_view maskPath, InputAction** action = nullptr) const;

    // Null once the system is gone.
    InputSystem* System() const { return system_; }
    bool AllowsDevice(int deviceId) const;
    bool AllowsBinding(const InputBinding& binding) const;

private:
    friend class InputSystem;
    friend class ActionMap;
    friend struct ActionSetBuilder;
    void CheckAlive() const;
    void Evaluate(double time, double tapTime);

    InputSystem* system_;
    std::string name_;
    std::vector<std::unique_ptr<ActionMap>> maps_;
    std::vector<std::unique_ptr<InputAction>> owned_;
    std::vector<InputAction*> actions_;
    std::vector<std::string> schemes_;
    std::optional<std::string> bindingMask_;
    std::optional<std::vector<int>> devices_;
    bool disposed_ = false;
};

}  // namespace eng::input
