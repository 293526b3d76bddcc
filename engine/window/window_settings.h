#pragma once
// The "window" settings of windowed runs.

#include <optional>
#include <string>

#include "engine/settings/settings.h"

namespace eng {

SettingsTable WindowSettingsTable();

// Limits of --window-size, in window pixels.
inline constexpr int kMinWindowWidth = 640;
inline constexpr int kMinWindowHeight = 360;
inline constexpr int kMaxWindowSide = 16384;

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Empty: none.
    std::string screenshot;
    std::string frameStats;
    bool glDebug = false;
};

WindowSettings WindowSettingsFrom(const SettingValues& values);

// The usage error of a window setting out of its range, or of one a headless run cannot honour;
// nullopt when all is well.
std::optional<std::string> CheckWindowSettings(const SettingValues& values, bool headless);

}  // namespace eng
