#pragma once
// The input layer's SDL2 backend: keyboard keys by scancode, the mouse (also UI pointer 0),
// fingers (UI pointers from 1), game controllers as gamepads and other joysticks as generic
// ones, opened and closed as they come and go. Typed text and editing keys go to the focused
// input field instead of the input layer. Screen points have their origin at the bottom left,
// y up, in drawable pixels.

#include <map>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;

namespace eng::input {
class InputSystem;
}

namespace eng {

class SdlInputBackend {
public:
    // Adds the keyboard and the mouse and starts SDL's game-controller subsystem.
    explicit SdlInputBackend(input::InputSystem& input);
    // Closes the controllers, removes the devices it added and stops the subsystem.
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // One event of the pump, with this frame's window and drawable sizes.
    void Handle(const SDL_Event& event, glm::ivec2 window, glm::ivec2 drawable);

    // Window pixel (x, y) → screen point: ((x + 0.5) dw/ww, dh − (y + 0.5) dh/wh).
    static glm::vec2 ScreenPoint(float x, float y, glm::ivec2 window, glm::ivec2 drawable);

    int KeyboardId() const { return keyboard_; }
    int MouseId() const { return mouse_; }
    // Lines the scroll wheel moves a scroll view by, per notch, in canvas units.
    void SetWheelStep(float units) { wheelStep_ = units; }

private:
    void Key(const SDL_Event& event);
    bool TextEditing(const SDL_Event& event);
    void FollowFocus(glm::ivec2 window, glm::ivec2 drawable);
    void OpenController(int index);
    void OpenJoystick(int index);
    void Close(int instance);

    input::InputSystem& input_;
    int keyboard_ = 0;
    int mouse_ = 0;
    bool controllers_ = false;
    float wheelStep_ = 60.f;
    // Where the mouse last was, in screen points.
    glm::vec2 pointer_{0.f};
    // SDL joystick instance → input device, and whether it is a game controller.
    struct Pad {
        int device = 0;
        void* handle = nullptr;
        bool controller = false;
    };
    std::map<int, Pad> pads_;
    // SDL finger id → UI pointer id.
    std::map<long long, int> fingers_;
    int nextPointer_ = 1;
    bool textInput_ = false;
};

}  // namespace eng
