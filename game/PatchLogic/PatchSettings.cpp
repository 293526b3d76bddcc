/*
 * Holds the patch server addresses in one process-wide object, describes them as a settings table,
 * and builds file addresses from two base addresses. Apply overwrites the shared values that
 * Current returns; RemoteServices keeps its own copies, so a later Apply does not reach it.
 */
#include "PatchLogic/PatchSettings.h"

#include <utility>

PatchSettings& PatchSettings::Current() {
    static PatchSettings settings;
    return settings;
}

void PatchSettings::Apply(const eng::SettingValues& values) {
    auto& current = Current();
    // A key that is absent leaves the value in use as it was, which need not be the default.
    if (values.Has("patch-host-address")) {
        current.HostAddress = values.Text("patch-host-address");
    }
    if (values.Has("patch-server-base-address")) {
        current.ServerBaseAddress = values.Text("patch-server-base-address");
    }
}

eng::SettingsTable PatchSettingsTable() {
    eng::SettingsTable table;
    table.domain = "patch";
    eng::SettingSpec host;
    host.name = "patch-host-address";
    host.kind = eng::SettingKind::Text;
    // Must match the initialiser in PatchSettings, which applies until Apply runs.
    host.defaultValue = "http://127.0.0.1:8000";
    host.description = "Address of the package server for phone builds (+ /CDN/<platform>/v1.0)";
    eng::SettingSpec base;
    base.name = "patch-server-base-address";
    base.kind = eng::SettingKind::Text;
    base.defaultValue = "http://127.0.0.1:8000";
    base.description = "Address serving the read-only data folder for other builds";
    table.settings = {host, base};
    return table;
}

RemoteServices::RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
    : _defaultHostServer(std::move(defaultHostServer)),
      _fallbackHostServer(std::move(fallbackHostServer)) {}

std::string RemoteServices::MainAddress(const std::string& fileName) const {
    // The slash is added here, so the base comes without one: "cdn" and "a.bin" give "cdn/a.bin".
    return _defaultHostServer + "/" + fileName;
}

std::string RemoteServices::FallbackAddress(const std::string& fileName) const {
    return _fallbackHostServer + "/" + fileName;
}
