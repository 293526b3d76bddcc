/*
 * Chooses the store anew on each call: an override wins and needs no engine, and setting a null
 * one restores the engine's store. The override isn't owned, so it must outlive its use.
 */
#include "ChannelSdks/PlatformPrefs.h"

#include "engine/core/engine.h"
#include "engine/core/errors.h"

namespace ChannelSdks {

namespace {
eng::Preferences*& Override() {
    static eng::Preferences* store = nullptr;
    return store;
}
}  // namespace

eng::Preferences& PlatformPrefs() {
    if (Override() != nullptr)
        return *Override();
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::InvalidOperationError("preferences need a running engine");
    return engine->Prefs();
}

void SetPlatformPrefsOverride(eng::Preferences* store) {
    Override() = store;
}

}  // namespace ChannelSdks
