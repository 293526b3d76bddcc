#pragma once

#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace eng::input {

class InputSystem;

// What a script does with a key or button.
enum class PressAction { Down, Up, Tap };

// The script backend: a keyboard, a mouse, numbered gamepads and one generic joystick, made on
// first use and driven by name. Changes reach the actions at the next input update; a tap is
// down in one update and up in the next. The mouse's left button also drives UI pointer 0 at the
// mouse's position, as a real mouse does. Bad names and values throw ArgumentError saying what
// is allowed.
class ScriptInput {
public:
    static constexpr int kMaxPads = 8;

    explicit ScriptInput(InputSystem& system) : system_(system) {}

    void Key(std::string_view name, PressAction action);
    void MouseButton(std::string_view button, PressAction action);
    // Screen coordinates of the UI toolkit (origin bottom left, y up).
    void MouseMove(glm::vec2 screen);
    glm::vec2 MousePosition() const { return mousePosition_; }

    // Pads are numbered 0 to kMaxPads - 1; pad 0 connects on first use, others need Connect.
    void PadConnect(int pad);
    void PadDisconnect(int pad);
    bool PadConnected(int pad) const { return pads_.count(pad) > 0; }
    // -1 when not connected.
    int PadDeviceId(int pad) const;
    // "left" or "right"; each axis −1..1, up positive.
    void PadStick(int pad, std::string_view stick, glm::vec2 value);
    void PadButton(int pad, std::string_view name, PressAction action);
    // "left" or "right"; 0..1.
    void PadTrigger(int pad, std::string_view side, float value);

    // The generic joystick, connected on first use.
    void JoyStick(glm::vec2 value);
    void JoyButton(int button, bool down);

private:
    int Keyboard();
    int Mouse();
    int Pad(int pad);
    void Press(int device, std::string_view control, PressAction action);

    InputSystem& system_;
    int keyboard_ = -1;
    int mouse_ = -1;
    int joystick_ = -1;
    std::map<int, int> pads_;  // pad number → device id
    glm::vec2 mousePosition_{0.f};
    bool leftHeld_ = false;
};

// "down", "up", "tap"; throws ArgumentError otherwise.
PressAction ParsePressAction(std::string_view text, bool tapAllowed = true);

}  // namespace eng::input
