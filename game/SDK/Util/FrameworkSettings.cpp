/*
 * Declares the framework's settings with their limits and hands the loaded values to the modules
 * that use them. The time-out is kept here, while the script key goes on to Util.
 */
#include "SDK/Util/FrameworkSettings.h"

#include <atomic>

#include "SDK/Util/Util.h"
#include "engine/log/log.h"

namespace GameBase {
namespace {
// Atomic, so one thread can read the time-out while another sets it, without a lock.
std::atomic<long> g_httpTimeoutMs{5000};
}  // namespace

eng::SettingsTable FrameworkSettingsTable() {
    eng::SettingsTable table;
    table.domain = "framework";
    eng::SettingSpec timeout;
    timeout.name = "http-timeout-ms";
    timeout.kind = eng::SettingKind::Integer;
    timeout.defaultValue = "5000";
    timeout.min = 1;
    timeout.max = 600000;
    timeout.description = "time-out of one try of the framework HTTP queue, in milliseconds";
    table.settings.push_back(timeout);
    eng::SettingSpec key;
    key.name = "script-key";
    key.kind = eng::SettingKind::Text;
    key.defaultValue = "";
    key.defaultShown = "none";
    key.description = "7-digit key of encrypted script texts (never logged)";
    table.settings.push_back(key);
    return table;
}

void ApplyFrameworkSettings(const eng::SettingValues& values) {
    if (auto ms = values.Number("http-timeout-ms")) {
        SetHttpTimeoutMs(static_cast<long>(*ms));
    }
    const std::string& key = values.Text("script-key");
    // Empty text passes and is stored as no key. A key of six digits, or seven characters with a
    // letter, is refused, and any key set earlier is cleared too.
    if (!key.empty() && (key.size() != 7 || !Util::IsNumber(key))) {
        eng::LogError("script-key must be 7 decimal digits; script texts stay disabled");
        Util::SetScriptKey("");
        return;
    }
    Util::SetScriptKey(key);
}

long HttpTimeoutMs() {
    return g_httpTimeoutMs.load();
}

void SetHttpTimeoutMs(long milliseconds) {
    // Zero and negative values fall back to the default, so -1 gives 5000.
    g_httpTimeoutMs.store(milliseconds > 0 ? milliseconds : 5000);
}

}  // namespace GameBase
