#pragma once
// Settings of the dormant framework modules: the HTTP queue's time-out and the script-text key.

#include "engine/settings/settings.h"

namespace GameBase {

// "http-timeout-ms" (default 5000) and "script-key" (7 decimal digits, empty by default).
eng::SettingsTable FrameworkSettingsTable();
// Hands checked values to the modules. The script key is kept in memory only, never logged.
void ApplyFrameworkSettings(const eng::SettingValues& values);
// The time-out the HTTP queue gives each try, in milliseconds.
long HttpTimeoutMs();
void SetHttpTimeoutMs(long milliseconds);

}  // namespace GameBase
