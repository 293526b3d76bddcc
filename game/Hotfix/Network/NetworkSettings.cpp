/*
 * Declares the network settings, converts parsed values into a NetworkSettings and keeps one
 * process-wide copy of the result. Table describes names, defaults and ranges to the settings
 * parser, and From reads the parsed values back under the same names, so the two must change
 * together. Current fills the shared copy on first use unless SetCurrent has already done so.
 */
#include "Hotfix/Network/NetworkSettings.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_lock;
// Guarded by g_lock; empty means that the next Current has to read the settings.
std::optional<NetworkSettings> g_current;

}  // namespace

eng::SettingsTable NetworkSettings::Table() {
    using eng::SettingKind;
    auto spec = [](std::string name, SettingKind kind, std::string defaultValue,
                   std::string description, std::string defaultShown = {}) {
        eng::SettingSpec out;
        out.name = std::move(name);
        out.kind = kind;
        out.defaultValue = std::move(defaultValue);
        out.description = std::move(description);
        out.defaultShown = std::move(defaultShown);
        return out;
    };
    // Takes the spec by value and returns it with limits, so it can wrap a spec call inside the
    // list below.
    auto ranged = [](eng::SettingSpec s, double min, double max) {
        s.min = min;
        s.max = max;
        return s;
    };
    eng::SettingsTable table;
    table.domain = "network";
    table.settings = {
        spec("net-server-url", SettingKind::Text, "",
             "Address of the game server (wss://...); nothing connects to it yet", "unset"),
        ranged(spec("net-max-reconnect-attempts", SettingKind::Integer, "5",
                    "Reconnection attempts after a lost connection"),
               0, 1000),
        ranged(spec("net-initial-reconnect-delay", SettingKind::Number, "1.0",
                    "Seconds before the first reconnection attempt"),
               0, 3600),
        ranged(spec("net-max-reconnect-delay", SettingKind::Number, "30.0",
                    "Longest delay between reconnection attempts, in seconds"),
               0, 3600),
        spec("net-pre-shared-key", SettingKind::Text, "",
             "Key of the traffic before login: 44 characters of Base64 (32 bytes)", "unset"),
        spec("net-test-username", SettingKind::Text, "testuser",
             "User name of the test login request"),
        spec("net-test-password", SettingKind::Text, "", "Password of the test login request",
             "empty"),
    };
    return table;
}

NetworkSettings NetworkSettings::From(const eng::SettingValues& values) {
    NetworkSettings out;
    out.serverUrl = values.Text("net-server-url");
    // When no number comes back, the member keeps the default from its declaration; the same holds
    // for the two delays.
    if (auto n = values.Number("net-max-reconnect-attempts")) {
        out.maxReconnectAttempts = static_cast<int>(*n);
    }
    if (auto n = values.Number("net-initial-reconnect-delay")) {
        out.initialReconnectDelay = static_cast<float>(*n);
    }
    if (auto n = values.Number("net-max-reconnect-delay")) {
        out.maxReconnectDelay = static_cast<float>(*n);
    }
    const std::string& key = values.Text("net-pre-shared-key");
    // The table's default for the key is empty text, so empty is mapped to an absent optional,
    // which is how an unset key is told apart.
    if (!key.empty()) {
        out.preSharedKey = key;
    }
    if (values.Has("net-test-username")) {
        out.testUsername = values.Text("net-test-username");
    }
    out.testPassword = values.Text("net-test-password");
    return out;
}

NetworkSettings NetworkSettings::Current() {
    // Held across the parse, so threads racing on the first call read the settings once. The mutex
    // is not recursive, so Table and From must not call back into Current.
    std::lock_guard guard(g_lock);
    if (!g_current) {
        const std::vector<eng::SettingsTable> tables = {Table()};
        const eng::ParsedCommandLine parsed = eng::ParseCommandLine(tables, {});
        // A bad environment value falls back to the defaults rather than to half a table.
        g_current = parsed.action == eng::ParsedCommandLine::Action::Run ? From(parsed.values)
                                                                         : NetworkSettings{};
    }
    // Returns a copy: a later SetCurrent does not reach callers that already hold one, such as a
    // NetworkManager that has been constructed.
    return *g_current;
}

void NetworkSettings::SetCurrent(NetworkSettings settings) {
    std::lock_guard guard(g_lock);
    g_current = std::move(settings);
}

void NetworkSettings::ResetCurrent() {
    std::lock_guard guard(g_lock);
    g_current.reset();
}
