#pragma once

#include "engine/input/input_system.h"
#include "engine/settings/settings.h"

namespace eng::input {

// The "input" settings: the tap time and the gamepad sticks' dead zone.
SettingsTable InputSettingsTable();
InputSettings InputSettingsFrom(const SettingValues& values);

}  // namespace eng::input
