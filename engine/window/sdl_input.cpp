/*
 * Turns SDL events into control values, pointer calls and text edits for the input layer and the
 * UI. Events enter through Handle, which first matches SDL's text-input mode to the focused field,
 * then offers the event to TextEditing, and switches on its type if it was not taken. Devices are
 * registered in the constructor or on a device-added event, and pads_, keyed by SDL's joystick
 * instance, links later events to the open handle and device id. Small helpers translate
 * scancodes, buttons, axis readings and window positions into the names, ranges and y-up points
 * passed on.
 */
#include "engine/window/sdl_input.h"

#include <SDL.h>

#include <string>

#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"

namespace eng {

namespace {

// The keyboard control a scancode drives; empty for keys the input layer has no control for.
std::string KeyName(SDL_Scancode code) {
    // The range tests rely on SDL numbering A to Z, 1 to 9 and F1 to F12 consecutively:
    // SDL_SCANCODE_C is two past A and gives "c". Zero follows nine in SDL's order, so it has its
    // own case below. Scancodes stand for physical positions, so the key lettered A on a French
    // layout gives "q".
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('a' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return "f" + std::to_string(1 + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return "0";
        case SDL_SCANCODE_SPACE:
            return "space";
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return "enter";
        case SDL_SCANCODE_ESCAPE:
            return "escape";
        case SDL_SCANCODE_TAB:
            return "tab";
        case SDL_SCANCODE_BACKSPACE:
            return "backspace";
        case SDL_SCANCODE_UP:
            return "up";
        case SDL_SCANCODE_DOWN:
            return "down";
        case SDL_SCANCODE_LEFT:
            return "left";
        case SDL_SCANCODE_RIGHT:
            return "right";
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return "shift";
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return "control";
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return "alt";
        default:
            return {};
    }
}

// Null covers the d-pad buttons and whatever else is not listed; Handle takes it as the cue to
// send the d-pad as one vector instead of a named button.
const char* ButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "a";
        case SDL_CONTROLLER_BUTTON_B:
            return "b";
        case SDL_CONTROLLER_BUTTON_X:
            return "x";
        case SDL_CONTROLLER_BUTTON_Y:
            return "y";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "select";
        case SDL_CONTROLLER_BUTTON_START:
            return "start";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "left-shoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "right-shoulder";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "left-stick-press";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "right-stick-press";
        default:
            return nullptr;
    }
}

// The negative half of a signed 16-bit range is one step longer than the positive half, so each
// has its own divisor: -32768 gives -1 and 32767 gives 1. One shared divisor would either miss an
// end or overshoot it.
float Axis(Sint16 value) {
    return value < 0 ? static_cast<float>(value) / 32768.f : static_cast<float>(value) / 32767.f;
}

// The last code point of UTF-8 text removed.
std::string WithoutLastCodePoint(std::string text) {
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // UTF-8 continuation bytes look like 10xxxxxx, so the loop goes on until it has dropped a
        // byte of another form, the lead byte. For "é", stored as C3 A9, A9 goes first, then C3,
        // and the loop stops. Empty text comes back empty.
        if ((last & 0xC0) != 0x80)
            break;
    }
    return text;
}

}  // namespace

SdlInputBackend::SdlInputBackend(input::InputSystem& input) : input_(input) {
    keyboard_ = input_.AddDevice(input::DeviceKind::Keyboard, "keyboard");
    mouse_ = input_.AddDevice(input::DeviceKind::Mouse, "mouse");
    // A failure here is logged and leaves the keyboard and mouse working; the flag also tells the
    // destructor whether there is a subsystem start to balance.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
    if (!controllers_)
        LogWarning(std::string("game controllers unavailable: ") + SDL_GetError());
}

// Handles are closed before the subsystem quits, since they belong to it. The InputSystem is held
// by reference and is called here, so it must outlive this object.
SdlInputBackend::~SdlInputBackend() {
    if (textInput_)
        SDL_StopTextInput();
    for (auto& [instance, pad] : pads_) {
        if (pad.controller)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.handle));
        else
            SDL_JoystickClose(static_cast<SDL_Joystick*>(pad.handle));
        input_.RemoveDevice(pad.device);
    }
    input_.RemoveDevice(keyboard_);
    input_.RemoveDevice(mouse_);
    if (controllers_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// The half pixel aims at the pixel's centre, and subtracting from the drawable height flips y.
// With a 1280x720 window and a 2560x1440 drawable, pixel (0, 0) becomes (1, 1439). A window side
// of zero uses scale 1 rather than dividing by zero.
glm::vec2 SdlInputBackend::ScreenPoint(float x, float y, glm::ivec2 window, glm::ivec2 drawable) {
    const float sx = window.x > 0 ? static_cast<float>(drawable.x) / window.x : 1.f;
    const float sy = window.y > 0 ? static_cast<float>(drawable.y) / window.y : 1.f;
    return {(x + 0.5f) * sx, static_cast<float>(drawable.y) - (y + 0.5f) * sy};
}

// The index is SDL's device index from the added event, which can shift as devices come and go.
// The pad is therefore stored under its instance id, which later axis, button and removal events
// carry.
void SdlInputBackend::OpenController(int index) {
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (controller == nullptr)
        return;
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts opens of the same device, so a repeated added event has to give back the extra
    // open before leaving; the existing entry and its input device stay as they are.
    if (pads_.count(instance) != 0) {
        SDL_GameControllerClose(controller);
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    pads_[instance] = {input_.AddDevice(input::DeviceKind::Gamepad, name ? name : "gamepad"),
                       controller, true};
}

// SDL announces a game controller as a joystick as well. Skipping it here keeps one physical pad
// from being opened in the wrong role, with the generic controls instead of the gamepad ones.
void SdlInputBackend::OpenJoystick(int index) {
    if (SDL_IsGameController(index))
        return;  // its controller event opens it
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
        return;
    const int instance = SDL_JoystickInstanceID(joystick);
    if (pads_.count(instance) != 0) {
        SDL_JoystickClose(joystick);
        return;
    }
    const char* name = SDL_JoystickName(joystick);
    pads_[instance] = {input_.AddDevice(input::DeviceKind::Joystick, name ? name : "joystick"),
                       joystick, false};
}

// Takes an instance id, unlike the two open methods. An unknown id is ignored, so a second removal
// event for the same pad does nothing.
void SdlInputBackend::Close(int instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end())
        return;
    if (it->second.controller)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.handle));
    else
        SDL_JoystickClose(static_cast<SDL_Joystick*>(it->second.handle));
    input_.RemoveDevice(it->second.device);
    pads_.erase(it);
}

// Acts on changes alone: textInput_ remembers whether text input was started here, so calling this
// for every event costs little and start and stop stay paired.
void SdlInputBackend::FollowFocus(glm::ivec2 window, glm::ivec2 drawable) {
    ui::InputField* field = ui::InputField::FocusedField();
    if (field != nullptr && !textInput_) {
        // The field's rectangle in window pixels, for the platform's input method.
        glm::vec2 lo(1e30f), hi(-1e30f);
        auto* canvas = ui::BoxOf(field->GetObject()).OwningCanvas();
        const ui::Camera* camera = canvas != nullptr ? canvas->EventCamera() : nullptr;
        // The bounds start inverted, so the first corner sets both; taking the minimum and maximum
        // over the corners also gives an upright box for a rotated field.
        for (const glm::vec3& c : ui::BoxOf(field->GetObject()).WorldCorners()) {
            const glm::vec2 s = ui::WorldToScreenPoint(camera, c);
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
        // This is the reverse of ScreenPoint's scaling. With a 1280x720 window and a 2560x1440
        // drawable, a field from (200, 100) to (600, 180) gives x 100, y (1440 - 180) * 0.5 = 630,
        // width 200 and height 40; the field's upper edge becomes the rectangle's y because SDL
        // counts down from the top.
        const float kx = drawable.x > 0 ? static_cast<float>(window.x) / drawable.x : 1.f;
        const float ky = drawable.y > 0 ? static_cast<float>(window.y) / drawable.y : 1.f;
        SDL_Rect rect{static_cast<int>(lo.x * kx), static_cast<int>((drawable.y - hi.y) * ky),
                      static_cast<int>((hi.x - lo.x) * kx), static_cast<int>((hi.y - lo.y) * ky)};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
        textInput_ = true;
    } else if (field == nullptr && textInput_) {
        SDL_StopTextInput();
        textInput_ = false;
    }
}

// True means the event was consumed and Handle must not route it further. Without a focused field
// nothing is consumed, and mouse, finger and pad events pass through even with one.
bool SdlInputBackend::TextEditing(const SDL_Event& event) {
    ui::InputField* field = ui::InputField::FocusedField();
    if (field == nullptr)
        return false;
    if (event.type == SDL_TEXTINPUT) {
        field->Type(event.text.text);
        return true;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    // While a field has the focus, keys are its own and not the input layer's.
    if (event.type == SDL_KEYUP)
        return true;
    // Characters arrive through SDL_TEXTINPUT, so other keys need no action here but still count
    // as consumed. Key repeats are not filtered, so holding backspace keeps deleting.
    switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_BACKSPACE:
            field->SetText(WithoutLastCodePoint(field->Text()));
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            field->Submit();
            break;
        case SDL_SCANCODE_ESCAPE:
            field->Unfocus();
            break;
        default:
            break;
    }
    return true;
}

// Repeats are dropped because a held key already has the value 1; its control changes on the real
// press and release.
void SdlInputBackend::Key(const SDL_Event& event) {
    if (event.key.repeat != 0)
        return;
    const std::string name = KeyName(event.key.keysym.scancode);
    if (!name.empty())
        input_.SetControl(keyboard_, name, event.type == SDL_KEYDOWN ? 1.f : 0.f);
}

void SdlInputBackend::Handle(const SDL_Event& event, glm::ivec2 window, glm::ivec2 drawable) {
    // Focus may have changed since the last event, so the text-input mode is brought up to date
    // before this event is judged.
    FollowFocus(window, drawable);
    if (TextEditing(event)) {
        // Submitting or unfocusing can leave no field focused, and this second call then stops
        // text input at once instead of at the next event.
        FollowFocus(window, drawable);
        return;
    }
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event);
            break;
        case SDL_MOUSEMOTION: {
            const glm::vec2 at = ScreenPoint(static_cast<float>(event.motion.x),
                                             static_cast<float>(event.motion.y), window, drawable);
            input_.SetControl(mouse_, "position", at);
            input_.PointerMove(0, at);
            pointer_ = at;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const glm::vec2 at = ScreenPoint(static_cast<float>(event.button.x),
                                             static_cast<float>(event.button.y), window, drawable);
            const char* control = event.button.button == SDL_BUTTON_LEFT     ? "left"
                                  : event.button.button == SDL_BUTTON_RIGHT  ? "right"
                                  : event.button.button == SDL_BUTTON_MIDDLE ? "middle"
                                                                             : nullptr;
            // Other buttons, such as the side ones, have no control and leave before the position
            // or the pointer is touched.
            if (control == nullptr)
                break;
            // The position goes first, so the control and pointer calls that follow describe a
            // press at the place where it happened, even without a motion event before it.
            input_.SetControl(mouse_, "position", at);
            input_.SetControl(mouse_, control, down ? 1.f : 0.f);
            pointer_ = at;
            if (event.button.button == SDL_BUTTON_LEFT) {
                if (down)
                    input_.PointerDown(0, at);
                else
                    input_.PointerUp(0, at);
            }
            // The pointer call above may have moved the focus to or from a field, so text input is
            // matched again without waiting for another event.
            FollowFocus(window, drawable);
            break;
        }
        case SDL_MOUSEWHEEL: {
            const glm::vec2 notches(static_cast<float>(event.wheel.x),
                                    static_cast<float>(event.wheel.y));
            input_.SetControl(mouse_, "scroll", notches);
            // The scroll view under the pointer: wheel up shows what lies above.
            if (const ui::HitResult hit = ui::HitTest(pointer_)) {
                if (auto* view = ui::FindHandler<ui::ScrollView>(&hit.graphic->GetObject()))
                    view->ScrollBy(glm::vec2(notches.x, -notches.y) * wheelStep_);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window with y down. On a 1280x720 drawable,
            // (0.25, 0.1) becomes (320, 648).
            const glm::vec2 at{event.tfinger.x * drawable.x,
                               drawable.y - event.tfinger.y * drawable.y};
            const long long finger = static_cast<long long>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                // Ids count from 1, as 0 is the mouse, and are not reused while a finger is down:
                // if pointers 1 and 2 are down and 1 lifts, the next finger is 3. Counting
                // restarts at 1 once the last finger has lifted.
                const int pointer = nextPointer_++;
                fingers_[finger] = pointer;
                input_.PointerDown(pointer, at);
            } else if (auto it = fingers_.find(finger); it != fingers_.end()) {
                if (event.type == SDL_FINGERMOTION) {
                    input_.PointerMove(it->second, at);
                } else {
                    input_.PointerUp(it->second, at);
                    fingers_.erase(it);
                    if (fingers_.empty())
                        nextPointer_ = 1;
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(event.cdevice.which);
            break;
        // Both events carry the instance id in the same place, so one read of cdevice.which serves
        // either.
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEREMOVED:
            Close(event.cdevice.which);
            break;
        case SDL_JOYDEVICEADDED:
            OpenJoystick(event.jdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(event.caxis.which);
            if (it == pads_.end())
                break;
            auto* controller = static_cast<SDL_GameController*>(it->second.handle);
            // An axis event reports one axis, but the control is a vector, so both axes are read
            // from the controller; otherwise moving x would lose the current y.
            auto stick = [&](SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
                // Up is positive here, down in SDL.
                return glm::vec2(Axis(SDL_GameControllerGetAxis(controller, x)),
                                 -Axis(SDL_GameControllerGetAxis(controller, y)));
            };
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                case SDL_CONTROLLER_AXIS_LEFTY:
                    input_.SetControl(it->second.device, "left-stick",
                                      stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    input_.SetControl(
                        it->second.device, "right-stick",
                        stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
                    break;
                // SDL reports triggers from 0 to 32767, so Axis yields 0 to 1, and the event's own
                // value is enough.
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    input_.SetControl(it->second.device, "left-trigger", Axis(event.caxis.value));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    input_.SetControl(it->second.device, "right-trigger", Axis(event.caxis.value));
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(event.cbutton.which);
            if (it == pads_.end())
                break;
            const float value = event.type == SDL_CONTROLLERBUTTONDOWN ? 1.f : 0.f;
            if (const char* name = ButtonName(event.cbutton.button)) {
                input_.SetControl(it->second.device, name, value);
                break;
            }
            auto* controller = static_cast<SDL_GameController*>(it->second.handle);
            auto held = [&](SDL_GameControllerButton b) {
                return SDL_GameControllerGetButton(controller, b) != 0 ? 1.f : 0.f;
            };
            // All four directions are read again, so diagonals and partial releases come out
            // right: right and up held give (1, 1), and letting go of up gives (1, 0). Opposite
            // directions cancel to 0.
            input_.SetControl(
                it->second.device, "dpad",
                glm::vec2(
                    held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                    held(SDL_CONTROLLER_BUTTON_DPAD_UP) - held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)));
            break;
        }
        case SDL_JOYAXISMOTION: {
            auto it = pads_.find(event.jaxis.which);
            // An opened game controller also sends raw joystick events, and the controller check
            // keeps them from setting controls twice. Axes 0 and 1 form the "stick"; higher ones
            // are ignored.
            if (it == pads_.end() || it->second.controller || event.jaxis.axis > 1)
                break;
            auto* joystick = static_cast<SDL_Joystick*>(it->second.handle);
            input_.SetControl(it->second.device, "stick",
                              glm::vec2(Axis(SDL_JoystickGetAxis(joystick, 0)),
                                        -Axis(SDL_JoystickGetAxis(joystick, 1))));
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            auto it = pads_.find(event.jbutton.which);
            // Buttons count from 0, so the last one accepted is "button-" followed by
            // kJoystickButtonCount - 1.
            if (it == pads_.end() || it->second.controller ||
                event.jbutton.button >= input::kJoystickButtonCount)
                break;
            input_.SetControl(it->second.device, "button-" + std::to_string(event.jbutton.button),
                              event.type == SDL_JOYBUTTONDOWN ? 1.f : 0.f);
            break;
        }
        case SDL_WINDOWEVENT:
            // A key held while the window lost the focus never sees its release.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                input_.ReleaseAll();
            break;
        default:
            break;
    }
}

}  // namespace eng
