/*
 * Gives scripts virtual input devices that are made on first use and driven by control name. The
 * public methods check their arguments, get a device id and queue values through
 * InputSystem::SetControl; keys and buttons go through Press, which turns a tap into two queued
 * changes. Mouse moves and the left button are also passed to the UI's PointerInput as pointer 0,
 * with mousePosition_ and leftHeld_ carrying the state between calls.
 */
#include "engine/input/script_input.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/input/control_path.h"
#include "engine/input/input_system.h"
#include "engine/ui/events.h"

namespace eng::input {

namespace {
constexpr const char* kKeyNames =
    "a-z, 0-9, space, enter, escape, tab, backspace, up, down, left, right, shift, control, "
    "alt, f1-f12";
constexpr const char* kPadButtons =
    "a, b, x, y, select, start, left-shoulder, right-shoulder, left-stick-press, "
    "right-stick-press";

void CheckRange(float value, float min, float max, const char* what) {
    // The negated test also rejects NaN, for which both comparisons are false.
    if (!(value >= min && value <= max))
        throw ArgumentError(
            fmt::format("bad {} {:g} (a number from {:g} to {:g})", what, value, min, max));
}
}  // namespace

PressAction ParsePressAction(std::string_view text, bool tapAllowed) {
    if (text == "down")
        return PressAction::Down;
    if (text == "up")
        return PressAction::Up;
    // A tap that is not allowed falls through to the error, whose list then leaves it out.
    if (text == "tap" && tapAllowed)
        return PressAction::Tap;
    throw ArgumentError(fmt::format("bad action \"{}\" (allowed: {})", text,
                                    tapAllowed ? "down, up, tap" : "down, up"));
}

int ScriptInput::Keyboard() {
    // The cached id is also looked up in the system, so a device that was removed there is
    // replaced by a new one.
    if (keyboard_ < 0 || !system_.Device(keyboard_))
        keyboard_ = system_.AddDevice(DeviceKind::Keyboard, "script keyboard");
    return keyboard_;
}

int ScriptInput::Mouse() {
    if (mouse_ < 0 || !system_.Device(mouse_))
        mouse_ = system_.AddDevice(DeviceKind::Mouse, "script mouse");
    return mouse_;
}

void ScriptInput::Press(int device, std::string_view control, PressAction action) {
    switch (action) {
        case PressAction::Down:
            system_.SetControl(device, control, 1.f);
            break;
        case PressAction::Up:
            system_.SetControl(device, control, 0.f);
            break;
        case PressAction::Tap:
            system_.SetControl(device, control, 1.f);
            // The last argument puts the release one update later, so the actions see 1 in one
            // update and 0 in the next.
            system_.SetControl(device, control, 0.f, 1);
            break;
    }
}

void ScriptInput::Key(std::string_view name, PressAction action) {
    // Checked before Keyboard() is called, so a bad name does not create a device.
    if (ControlIndex(DeviceKind::Keyboard, name) < 0)
        throw ArgumentError(fmt::format("unknown key \"{}\" (keys: {})", name, kKeyNames));
    Press(Keyboard(), name, action);
}

void ScriptInput::MouseButton(std::string_view button, PressAction action) {
    if (button != "left" && button != "right" && button != "middle")
        throw ArgumentError(
            fmt::format("unknown mouse button \"{}\" (allowed: left, right, middle)", button));
    Press(Mouse(), button, action);
    if (button != "left")
        return;
    ui::PointerInput& pointers = ui::PointerInput::Instance();
    // Down and Tap press the pointer, Up and Tap release it. A tap thus does both here at once,
    // while its release on the device waits for the next update.
    if (action != PressAction::Up) {
        pointers.Down(mousePosition_, 0);
        leftHeld_ = true;
    }
    // An Up with no press before it sends the UI nothing; for a tap, leftHeld_ was set just above.
    if (action != PressAction::Down && leftHeld_) {
        pointers.Up(mousePosition_, 0);
        leftHeld_ = false;
    }
}

void ScriptInput::MouseMove(glm::vec2 screen) {
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y))
        throw ArgumentError("mouse position is not a finite number");
    // Kept because button presses carry no coordinates of their own and reuse the last position.
    mousePosition_ = screen;
    system_.SetControl(Mouse(), "position", screen);
    ui::PointerInput::Instance().Move(screen, 0);
}

int ScriptInput::PadDeviceId(int pad) const {
    auto it = pads_.find(pad);
    return it == pads_.end() ? -1 : it->second;
}

void ScriptInput::PadConnect(int pad) {
    if (pad < 0 || pad >= kMaxPads)
        throw ArgumentError(fmt::format("bad pad number {} (0 to {})", pad, kMaxPads - 1));
    // Connecting a live pad again keeps its device id; an entry whose device is gone gets a new
    // device under the same number.
    if (PadConnected(pad) && system_.Device(pads_[pad]))
        return;
    pads_[pad] = system_.AddDevice(DeviceKind::Gamepad, fmt::format("script pad {}", pad));
}

void ScriptInput::PadDisconnect(int pad) {
    if (!PadConnected(pad))
        throw ArgumentError(fmt::format("pad {} is not connected", pad));
    // The device is removed first, because its id is read from the entry that the next line
    // erases.
    system_.RemoveDevice(pads_[pad]);
    pads_.erase(pad);
}

int ScriptInput::Pad(int pad) {
    if (pad < 0 || pad >= kMaxPads)
        throw ArgumentError(fmt::format("bad pad number {} (0 to {})", pad, kMaxPads - 1));
    if (!PadConnected(pad)) {
        if (pad != 0)
            throw ArgumentError(fmt::format(
                "pad {} is not connected (connect it with \"pad {} connect\")", pad, pad));
        PadConnect(0);
    }
    return pads_[pad];
}

void ScriptInput::PadStick(int pad, std::string_view stick, glm::vec2 value) {
    if (stick != "left" && stick != "right")
        throw ArgumentError(fmt::format("unknown stick \"{}\" (allowed: left, right)", stick));
    // Values are checked before Pad() is called, since that may connect pad 0; a bad value
    // therefore leaves no new pad behind.
    CheckRange(value.x, -1.f, 1.f, "stick x");
    CheckRange(value.y, -1.f, 1.f, "stick y");
    system_.SetControl(Pad(pad), std::string(stick) + "-stick", value);
}

void ScriptInput::PadButton(int pad, std::string_view name, PressAction action) {
    const int index = ControlIndex(DeviceKind::Gamepad, name);
    // Sticks and triggers are gamepad controls too, so a known name is not enough. The index is
    // tested first, as a negative one must not reach the table.
    if (index < 0 || ControlsOf(DeviceKind::Gamepad)[index].type != ControlType::Button)
        throw ArgumentError(
            fmt::format("unknown pad button \"{}\" (buttons: {})", name, kPadButtons));
    Press(Pad(pad), name, action);
}

void ScriptInput::PadTrigger(int pad, std::string_view side, float value) {
    if (side != "left" && side != "right")
        throw ArgumentError(fmt::format("unknown trigger \"{}\" (allowed: left, right)", side));
    CheckRange(value, 0.f, 1.f, "trigger value");
    system_.SetControl(Pad(pad), std::string(side) + "-trigger", value);
}

void ScriptInput::JoyStick(glm::vec2 value) {
    CheckRange(value.x, -1.f, 1.f, "stick x");
    CheckRange(value.y, -1.f, 1.f, "stick y");
    if (joystick_ < 0 || !system_.Device(joystick_))
        joystick_ = system_.AddDevice(DeviceKind::Joystick, "script joystick");
    system_.SetControl(joystick_, "stick", value);
}

void ScriptInput::JoyButton(int button, bool down) {
    if (button < 0 || button >= kJoystickButtonCount)
        throw ArgumentError(
            fmt::format("bad joystick button {} (0 to {})", button, kJoystickButtonCount - 1));
    if (joystick_ < 0 || !system_.Device(joystick_))
        joystick_ = system_.AddDevice(DeviceKind::Joystick, "script joystick");
    // Button 3 becomes the control name "button-3", written as 1 when down and 0 when up.
    system_.SetControl(joystick_, fmt::format("button-{}", button), down ? 1.f : 0.f);
}

}  // namespace eng::input
