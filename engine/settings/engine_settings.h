#pragma once

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/settings/settings.h"

namespace eng {

// The engine's own settings tables, one per domain; later domains append theirs.
SettingsTable RunSettingsTable();
SettingsTable DeviceSettingsTable();
std::vector<SettingsTable> EngineSettingsTables();

// Headless runs step each frame by this much unless fixed-delta says otherwise.
inline constexpr double kHeadlessFixedDelta = 1.0 / 70.0;

struct RunSettings {
    double seconds = 2.0;
    // 0 paces real frames at the target rate.
    double fixedDelta = kHeadlessFixedDelta;
    bool headless = true;
    LogType logLevel = LogType::Log;
};

// Values checked by ParseCommandLine against the tables above.
RunSettings RunSettingsFrom(const SettingValues& values);
DeviceConfig DeviceConfigFrom(const SettingValues& values);

}  // namespace eng
