#pragma once

#include <optional>
#include <string>

#include "engine/settings/settings.h"

// The online mode's configurable values. The key, address and password have no value in the
// repository: they come from the command line, the environment (FERROWICK_NET_...) or a local
// settings file.
struct NetworkSettings {
    std::string serverUrl;
    int maxReconnectAttempts = 5;
    float initialReconnectDelay = 1.0f;  // seconds
    float maxReconnectDelay = 30.0f;     // seconds
    // 44 characters of standard Base64 (32 bytes), shared with the server; absent when unset.
    std::optional<std::string> preSharedKey;
    std::string testUsername = "testuser";
    std::string testPassword;

    // The "network" settings domain.
    static eng::SettingsTable Table();
    static NetworkSettings From(const eng::SettingValues& values);

    // The values in force: set by SetCurrent, else read once from the environment and defaults.
    static NetworkSettings Current();
    static void SetCurrent(NetworkSettings settings);
    // Forgets SetCurrent so the next Current reads the environment again (for tests).
    static void ResetCurrent();
};
