/*
 * Describes the UI settings, converts their values into a UiSettings and applies that to the
 * pointer input and the font.
 */
#include "engine/ui/ui_settings.h"

#include <limits>

#include "engine/ui/events.h"

namespace eng::ui {

SettingsTable UiSettingsTable() {
    SettingSpec font;
    font.name = "font-path";
    font.kind = SettingKind::Path;
    font.defaultValue = kDefaultFontPath;
    font.description = "font file of the UI texts (face 0; package fonts-wqy-microhei)";
    SettingSpec drag;
    drag.name = "drag-threshold";
    drag.kind = SettingKind::Number;
    drag.defaultValue = "10";
    drag.description = "screen pixels a pointer moves while pressed before a drag begins";
    drag.min = 0;
    drag.max = 10000;
    SettingSpec wheel;
    wheel.name = "wheel-step";
    wheel.kind = SettingKind::Number;
    wheel.defaultValue = "60";
    wheel.description = "canvas units a scroll view moves per notch of the mouse wheel";
    wheel.min = 0;
    wheel.max = 10000;
    return {"ui", {font, drag, wheel}};
}

UiSettings UiSettingsFrom(const SettingValues& values) {
    UiSettings ui;
    // An empty path counts as unset and keeps the default that UiSettings starts with.
    if (values.Has("font-path") && !values.Text("font-path").empty())
        ui.fontPath = values.Text("font-path");
    // These fallbacks repeat the defaults in the table above and in UiSettings; all three places
    // have to change together.
    ui.dragThreshold = static_cast<float>(values.Number("drag-threshold").value_or(10.0));
    ui.wheelStep = static_cast<float>(values.Number("wheel-step").value_or(60.0));
    return ui;
}

void StartUi(const UiSettings& settings) {
    PointerInput::Instance().SetDragThreshold(settings.dragThreshold);
    // The path has to be set before EnsureReady, or the font would be readied from the previous
    // one.
    if (settings.fontPath != FontPath())
        SetFontPath(settings.fontPath);
    Font::EnsureReady();
}

}  // namespace eng::ui
