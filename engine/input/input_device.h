#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/control_path.h"

namespace eng::input {

// One connected device: its controls' current values as the last input update left them. Values
// change only in InputSystem::Update, which applies the queued changes.
class InputDevice {
public:
    InputDevice(int id, DeviceKind kind, std::string name, bool screenPad);

    // Stable for the device's life; never reused for another device.
    int Id() const { return id_; }
    DeviceKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    // The virtual gamepad of the on-screen controls (no dead zone).
    bool IsScreenPad() const { return screenPad_; }

    // A 1D control's value is in x (y is 0). Zero for a slot out of range.
    glm::vec2 Value(int control) const;
    // |x| of a 1D control, the length of a 2D one.
    float Magnitude(int control) const;
    // Rises whenever the control's value changes.
    std::uint32_t Version(int control) const;
    int ControlCount() const { return static_cast<int>(values_.size()); }

private:
    friend class InputSystem;
    // Stores a value already shaped by the system (dead zone, range); false when unchanged.
    bool Store(int control, glm::vec2 value);

    int id_;
    DeviceKind kind_;
    std::string name_;
    bool screenPad_;
    std::vector<glm::vec2> values_;
    std::vector<std::uint32_t> versions_;
};

// Magnitude of a value of a control type.
float MagnitudeOf(ControlType type, glm::vec2 value);

}  // namespace eng::input
