/*
 * Holds the fixed control tables of the device kinds and translates between path text and a kind
 * with a slot number. The mouse and gamepad tables are constants, while the keyboard and joystick
 * ones are generated on first use; ControlsOf hides the difference. Parsing splits the text, finds
 * the kind by name and then the slot by a linear search, and formatting goes the other way through
 * the same tables. A slot is simply a position in its table, so table order is part of the
 * contract.
 */
#include "engine/input/control_path.h"

#include <array>
#include <vector>

namespace eng::input {

namespace {

using T = ControlType;

constexpr ControlSpec kMouse[] = {
    {"position", T::Vector2}, {"delta", T::Vector2}, {"left", T::Button},
    {"right", T::Button},     {"middle", T::Button}, {"scroll", T::Vector2},
};

// Slots follow from the order here: "left-stick" is 0, "a" is 4, "dpad" is 14. An entry put in the
// middle would shift the slots behind it.
constexpr ControlSpec kGamepad[] = {
    {"left-stick", T::Vector2},
    {"right-stick", T::Vector2},
    {"left-trigger", T::Axis},
    {"right-trigger", T::Axis},
    {"a", T::Button},
    {"b", T::Button},
    {"x", T::Button},
    {"y", T::Button},
    {"select", T::Button},
    {"start", T::Button},
    {"left-shoulder", T::Button},
    {"right-shoulder", T::Button},
    {"left-stick-press", T::Button},
    {"right-stick-press", T::Button},
    {"dpad", T::Vector2},
};

// Built once from constant names; the strings live as long as the program.
struct GeneratedNames {
    std::vector<std::string> keyNames;
    std::vector<ControlSpec> keyboard;
    std::vector<std::string> buttonNames;
    std::vector<ControlSpec> joystick;

    GeneratedNames() {
        // The resulting slots are 0 to 25 for the letters, 26 to 35 for the digits, 36 to 47 for
        // the named keys and 48 to 59 for f1 to f12.
        for (char c = 'a'; c <= 'z'; ++c)
            keyNames.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c)
            keyNames.emplace_back(1, c);
        for (const char* n : {"space", "enter", "escape", "tab", "backspace", "up", "down", "left",
                              "right", "shift", "control", "alt"})
            keyNames.emplace_back(n);
        for (int i = 1; i <= 12; ++i)
            keyNames.push_back("f" + std::to_string(i));
        // Runs only once keyNames is complete: the specs hold views into its strings, and a later
        // push_back could move those strings and leave the views dangling. The same holds for
        // buttonNames below.
        for (const std::string& n : keyNames)
            keyboard.push_back({n, T::Button});
        for (int i = 0; i < kJoystickButtonCount; ++i)
            buttonNames.push_back("button-" + std::to_string(i));
        // The stick takes slot 0, so "button-0" is slot 1 and "button-31" is slot 32.
        joystick.push_back({"stick", T::Vector2});
        for (const std::string& n : buttonNames)
            joystick.push_back({n, T::Button});
    }
};

const GeneratedNames& Generated() {
    // Built in place on the first call and never copied, which keeps the views pointing at their
    // own strings. The language makes this initialization thread-safe.
    static const GeneratedNames names;
    return names;
}

}  // namespace

std::span<const ControlSpec> ControlsOf(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Keyboard:
            return Generated().keyboard;
        case DeviceKind::Mouse:
            return kMouse;
        case DeviceKind::Gamepad:
            return kGamepad;
        case DeviceKind::Joystick:
            return Generated().joystick;
    }
    // Reached only by a value outside the enum; the empty list makes ControlIndex answer -1.
    return {};
}

int ControlIndex(DeviceKind kind, std::string_view name) {
    auto controls = ControlsOf(kind);
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view DeviceKindName(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Keyboard:
            return "keyboard";
        case DeviceKind::Mouse:
            return "mouse";
        case DeviceKind::Gamepad:
            return "gamepad";
        case DeviceKind::Joystick:
            return "joystick";
    }
    return "?";
}

std::optional<DeviceKind> ParseDeviceKind(std::string_view text) {
    for (DeviceKind k :
         {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Gamepad, DeviceKind::Joystick})
        if (DeviceKindName(k) == text)
            return k;
    return std::nullopt;
}

std::optional<ControlPath> ParseControlPath(std::string_view text) {
    // "mouse/left" splits into "mouse" and "left" and gives slot 2. Text without a slash, or with
    // nothing after it, yields nullopt.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    auto kind = ParseDeviceKind(text.substr(0, slash));
    if (!kind)
        return std::nullopt;
    const int index = ControlIndex(*kind, text.substr(slash + 1));
    if (index < 0)
        return std::nullopt;
    return ControlPath{*kind, index};
}

std::string ControlPathText(const ControlPath& path) {
    // The slot is used as an index without a range check, so the path must hold a valid one, as
    // those from ParseControlPath do.
    return std::string(DeviceKindName(path.kind)) + "/" + std::string(path.ControlName());
}

std::string ControlNamesText(DeviceKind kind) {
    // Gives the numbered buttons as a range instead of listing 32 names.
    if (kind == DeviceKind::Joystick)
        return "stick, button-0 to button-" + std::to_string(kJoystickButtonCount - 1);
    std::string out;
    for (const ControlSpec& c : ControlsOf(kind)) {
        if (!out.empty())
            out += ", ";
        out += c.name;
    }
    return out;
}

}  // namespace eng::input
