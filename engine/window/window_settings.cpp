/*
 * Declares the window's settings, checks them and turns the parsed values into a WindowSettings.
 * The three functions share the setting names as plain strings, so a renamed setting must change
 * in each place that reads it. Range checking is separate from conversion, so CheckWindowSettings
 * has to be consulted before the converted size is relied on.
 */
#include "engine/window/window_settings.h"

#include <fmt/format.h>

namespace eng {

namespace {

// The shown text stands beside the real default; the path settings use it to pair an empty default
// with "none".
SettingSpec Spec(std::string name, SettingKind kind, std::string defaultValue,
                 std::string description, std::string shown = "") {
    SettingSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.defaultValue = std::move(defaultValue);
    spec.description = std::move(description);
    spec.defaultShown = std::move(shown);
    return spec;
}

}  // namespace

SettingsTable WindowSettingsTable() {
    return {
        "window",
        {
            Spec("window-size", SettingKind::Size, "1280x720",
                 fmt::format("window size in window pixels (width {}..{}, height {}..{})",
                             kMinWindowWidth, kMaxWindowSide, kMinWindowHeight, kMaxWindowSide)),
            Spec("fullscreen", SettingKind::Switch, "false", "start in desktop full screen"),
            Spec("screenshot", SettingKind::Path, "",
                 "write the last presented frame to this PNG file when the run ends", "none"),
            Spec("frame-stats", SettingKind::Path, "",
                 "write one CSV line of timings per frame to this file", "none"),
            Spec("gl-debug", SettingKind::Switch, "false",
                 "check for OpenGL errors after every pass and log the driver's messages"),
        }};
}

WindowSettings WindowSettingsFrom(const SettingValues& values) {
    WindowSettings settings;
    // Without a size value, the 1280x720 from WindowSettings stays in place.
    if (const auto size = values.Size("window-size")) {
        settings.width = size->first;
        settings.height = size->second;
    }
    settings.fullscreen = values.Switch("fullscreen");
    settings.screenshot = values.Text("screenshot");
    settings.frameStats = values.Text("frame-stats");
    settings.glDebug = values.Switch("gl-debug");
    return settings;
}

// Both ends of each range are accepted: 640x360 passes, while 639x360 returns the message with the
// limits 640..16384 and 360..16384. The size is tested first, so it is the error reported when a
// headless run also asks for a screenshot.
std::optional<std::string> CheckWindowSettings(const SettingValues& values, bool headless) {
    if (const auto size = values.Size("window-size")) {
        if (size->first < kMinWindowWidth || size->first > kMaxWindowSide ||
            size->second < kMinWindowHeight || size->second > kMaxWindowSide) {
            return fmt::format("--window-size {}x{} is out of range: width {}..{}, height {}..{}",
                               size->first, size->second, kMinWindowWidth, kMaxWindowSide,
                               kMinWindowHeight, kMaxWindowSide);
        }
    }
    if (headless && !values.Text("screenshot").empty())
        return std::string("--screenshot needs a window");
    return std::nullopt;
}

}  // namespace eng
