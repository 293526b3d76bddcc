/*
 * Declares the navigation settings and passes their values on to the engine's navigation.
 */
#include "engine/nav/nav_settings.h"

#include "engine/core/engine.h"
#include "engine/nav/navigation.h"

namespace eng {

SettingsTable NavSettingsTable() {
    SettingsTable table;
    table.domain = "nav";
    SettingSpec dump;
    dump.name = "nav-dump";
    dump.kind = SettingKind::Path;
    dump.defaultValue = "";
    dump.description = "Write every navigation mesh as a Wavefront OBJ into this folder when built";
    dump.defaultShown = "none";
    table.settings.push_back(dump);
    return table;
}

void ApplyNavSettings(Engine& engine, const SettingValues& values) {
    // The key must equal the name declared in NavSettingsTable. An empty path, the default, leaves
    // the writing of meshes off.
    engine.Navigation().SetDumpFolder(values.Text("nav-dump"));
}

}  // namespace eng
