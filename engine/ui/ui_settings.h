#pragma once

#include <string>

#include "engine/settings/settings.h"
#include "engine/ui/text.h"

namespace eng::ui {

// The "ui" settings: the font file, the drag threshold of the pointer and the wheel's step.
SettingsTable UiSettingsTable();

struct UiSettings {
    std::string fontPath = kDefaultFontPath;
    float dragThreshold = 10.f;  // screen pixels
    float wheelStep = 60.f;      // canvas units per notch (windowed runs)
};

UiSettings UiSettingsFrom(const SettingValues& values);

// Applies the settings and loads the font now, so a missing font stops the start with an error
// naming the path and the package instead of failing at the first text. Throws FontError.
void StartUi(const UiSettings& settings);

}  // namespace eng::ui
