#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/control_path.h"
#include "engine/input/input_device.h"

namespace eng::input {

class ActionSet;

// Tuning of the input layer (the "input" settings).
struct InputSettings {
    // Longest press, in unscaled seconds, that still counts as a tap.
    double tapTime = 0.2;
    // Radial dead zone of gamepad sticks (not the screen pad's): lengths below it read 0, the
    // rest is rescaled so the zone's edge is 0 and 0.95 is 1.
    float gamepadDeadZone = 0.15f;
};

// The engine's input: the device registry, the changes queued by the backends and the action
// sets evaluated once per frame (Engine::Input()). Main thread only.
//
// The device interface, used by every backend (the script's and a windowed one): add and
// remove devices, set control values (queued to the next update, in arrival order), release
// everything, and feed the UI toolkit's pointers by id.
class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    const InputSettings& Settings() const { return settings_; }
    void SetSettings(const InputSettings& settings) { settings_ = settings; }

    // A new device with every control at zero; answers its id. The screen pad exists from the
    // start and cannot be added again.
    int AddDevice(DeviceKind kind, std::string name = {});
    // Drops the device at once: its controls stop driving anything, its queued changes are
    // discarded. False for an unknown id or the screen pad.
    bool RemoveDevice(int deviceId);
    InputDevice* Device(int deviceId) const;
    // Connected devices in the order they were added (the screen pad first).
    std::span<const std::unique_ptr<InputDevice>> Devices() const { return devices_; }
    int ScreenPadId() const { return screenPadId_; }

    // Queues a control's new value for the next update (or the one `updatesLater` after it).
    // A 1D control takes value.x. Buttons and triggers are clamped to 0..1; gamepad sticks get
    // the dead zone when applied. Throws ArgumentError for an unknown device or control.
    void SetControl(int deviceId, std::string_view control, glm::vec2 value, int updatesLater = 0);
    void SetControl(int deviceId, std::string_view control, float value, int updatesLater = 0);
    void SetControl(int deviceId, int control, glm::vec2 value, int updatesLater = 0);
    // Queues every key, button, trigger and stick of every device back to zero (mouse positions
    // stay), and lifts every UI pointer that is down now.
    void ReleaseAll();

    // The UI toolkit's pointers, by id: delivered at once to the widgets.
    void PointerDown(int pointerId, glm::vec2 screen);
    void PointerMove(int pointerId, glm::vec2 screen);
    void PointerUp(int pointerId, glm::vec2 screen);

    // One input update (the frame loop runs it once per frame, at the unscaled time): applies
    // the queued changes in arrival order, then evaluates every enabled action of every set in
    // map and action order and runs their callbacks.
    void Update(double unscaledTime);
    // Input updates so far.
    std::int64_t UpdateCount() const { return updates_; }
    // Unscaled time of the last update.
    double Time() const { return time_; }

private:
    friend class ActionSet;
    void Attach(ActionSet* set);
    void Detach(ActionSet* set);
    glm::vec2 Shape(const InputDevice& device, int control, glm::vec2 value) const;
    void Apply(InputDevice& device, int control, glm::vec2 value);

    struct Change {
        enum class Kind { Value, ReleaseAll } kind = Kind::Value;
        int device = -1;
        int control = -1;
        glm::vec2 value{0.f};
        int updatesLater = 0;
    };

    InputSettings settings_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    int nextDeviceId_ = 1;
    int screenPadId_ = 0;
    std::vector<Change> queue_;
    std::vector<Change> later_;
    std::vector<ActionSet*> sets_;
    bool updating_ = false;
    std::int64_t updates_ = 0;
    double time_ = 0.0;
};

// The dead zone of gamepad sticks: lengths below `deadZone` give zero; the rest is rescaled so
// `deadZone` maps to 0 and 0.95 (and beyond) to 1, keeping the direction.
glm::vec2 ApplyRadialDeadZone(glm::vec2 value, float deadZone);

}  // namespace eng::input
