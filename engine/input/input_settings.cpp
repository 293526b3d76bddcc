/*
 * Declares the two input settings with their defaults and limits, and turns setting values back
 * into the struct the input system takes.
 */
#include "engine/input/input_settings.h"

namespace eng::input {

SettingsTable InputSettingsTable() {
    SettingSpec tap;
    tap.name = "input-tap-time";
    tap.kind = SettingKind::Number;
    tap.defaultValue = "0.2";
    tap.description = "longest press, in unscaled seconds, that a tap action still performs on";
    tap.min = 0.01;
    tap.max = 10;
    SettingSpec deadZone;
    deadZone.name = "gamepad-dead-zone";
    deadZone.kind = SettingKind::Number;
    deadZone.defaultValue = "0.15";
    deadZone.description =
        "radial dead zone of gamepad sticks (0.95 and beyond reads 1; not the screen pad)";
    deadZone.min = 0;
    // Stays below 0.95, the length that reads as full, so the rescaling always has a span.
    deadZone.max = 0.9;
    return {"input", {tap, deadZone}};
}

InputSettings InputSettingsFrom(const SettingValues& values) {
    InputSettings settings;
    // A missing number keeps the struct's default, which repeats the table's; change both
    // together.
    settings.tapTime = values.Number("input-tap-time").value_or(settings.tapTime);
    settings.gamepadDeadZone =
        static_cast<float>(values.Number("gamepad-dead-zone").value_or(settings.gamepadDeadZone));
    return settings;
}

}  // namespace eng::input
