#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/datetime.h"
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
    // Given: the shared random generator starts from it instead of the clock.
    std::optional<std::uint32_t> seed;
    std::vector<std::string> qualityLevels{"Low", "Medium", "High"};
    // "null" or "sdl" ("auto" resolved by headless).
    std::string audio = "null";
    // Given: the local wall clock starts at this moment (kind Local) and runs with the engine's
    // clock, so a run's dates repeat; else the system clock.
    std::optional<DateTime> wallClock;
};

// "Low, Medium,High" → {"Low", "Medium", "High"}; empty names are dropped.
std::vector<std::string> SplitQualityLevels(std::string_view text);

// The headless switch as given (true or false); nullopt when left to the display.
std::optional<bool> HeadlessGiven(const SettingValues& values);
// Given, the switch; else headless when no display is named. A window that then fails to
// open makes a run headless after all: the two-argument forms take the mode as resolved.
bool HeadlessByDefault(const SettingValues& values);

// Values checked by ParseCommandLine against the tables above.
RunSettings RunSettingsFrom(const SettingValues& values);
RunSettings RunSettingsFrom(const SettingValues& values, bool headless);
DeviceConfig DeviceConfigFrom(const SettingValues& values);
DeviceConfig DeviceConfigFrom(const SettingValues& values, bool headless);

}  // namespace eng
