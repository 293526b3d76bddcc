#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng::input {

// The kinds of input device. The screen pad is a gamepad that only on-screen controls write.
enum class DeviceKind { Keyboard, Mouse, Gamepad, Joystick };

// What one control reports: a button (0 or 1, press point 0.5), one axis, or a 2D vector.
enum class ControlType { Button, Axis, Vector2 };

struct ControlSpec {
    std::string_view name;
    ControlType type;
};

// Controls of a device kind in a fixed order; a control's index in this list is its slot on
// every device of the kind. Keyboard keys are named by position as on a US layout.
std::span<const ControlSpec> ControlsOf(DeviceKind kind);
// Slot of the named control on a device kind; -1 when the kind has no such control.
int ControlIndex(DeviceKind kind, std::string_view name);

// "keyboard", "mouse", "gamepad", "joystick".
std::string_view DeviceKindName(DeviceKind kind);
std::optional<DeviceKind> ParseDeviceKind(std::string_view text);

// A control on a kind of device: "keyboard/w", "mouse/position", "gamepad/left-stick".
struct ControlPath {
    DeviceKind kind = DeviceKind::Keyboard;
    int control = 0;

    ControlType Type() const { return ControlsOf(kind)[control].type; }
    std::string_view ControlName() const { return ControlsOf(kind)[control].name; }
    friend bool operator==(const ControlPath&, const ControlPath&) = default;
};

// Nullopt for an unknown kind or control (names are exact, lower case).
std::optional<ControlPath> ParseControlPath(std::string_view text);
std::string ControlPathText(const ControlPath& path);
// The control names of a kind, comma separated (for error messages).
std::string ControlNamesText(DeviceKind kind);

// Joystick buttons are "button-0" .. "button-31".
inline constexpr int kJoystickButtonCount = 32;

}  // namespace eng::input
