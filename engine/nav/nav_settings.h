#pragma once

#include "engine/settings/settings.h"

namespace eng {

class Engine;

// The "nav" settings: "nav-dump" names a folder that receives every built navigation mesh as a
// Wavefront OBJ.
SettingsTable NavSettingsTable();
// Hands the values to the engine's navigation.
void ApplyNavSettings(Engine& engine, const SettingValues& values);

}  // namespace eng
