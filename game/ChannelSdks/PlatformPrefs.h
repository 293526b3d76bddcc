#pragma once

#include "engine/prefs/preferences.h"

namespace ChannelSdks {

// The preference store the platform services write to: the engine's, unless a test put a
// store in its place (one that fails on purpose, for instance). Needs a running engine otherwise.
eng::Preferences& PlatformPrefs();
void SetPlatformPrefsOverride(eng::Preferences* store);

}  // namespace ChannelSdks
