#pragma once

#include <string>

#include "engine/assets/play_mode.h"
#include "engine/settings/settings.h"

// The patch flow's server addresses, one settings table.
struct PatchSettings {
    std::string HostAddress = "http://127.0.0.1:8000";
    std::string ServerBaseAddress = "http://127.0.0.1:8000";

    // The values in use (the defaults until Apply is called).
    static PatchSettings& Current();
    // Takes "patch-host-address" and "patch-server-base-address" from checked values.
    static void Apply(const eng::SettingValues& values);
};

eng::SettingsTable PatchSettingsTable();

// Where a package's remote files are: main + "/" + file and fallback + "/" + file.
class RemoteServices : public eng::RemoteAddresses {
public:
    RemoteServices(std::string defaultHostServer, std::string fallbackHostServer);
    std::string MainAddress(const std::string& fileName) const override;
    std::string FallbackAddress(const std::string& fileName) const override;

private:
    std::string _defaultHostServer;
    std::string _fallbackHostServer;
};
