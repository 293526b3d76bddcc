#pragma once

#include <memory>

#include "ChannelSdks/Api/AdSdk.h"
#include "ChannelSdks/Api/AnalyticsSdk.h"
#include "ChannelSdks/Api/AttributionSdk.h"
#include "ChannelSdks/Api/AuxSdk.h"
#include "ChannelSdks/Api/StoreSdk.h"

namespace ChannelSdks {

// The outside SDKs the game talks to. On a phone each is a process-wide native entry point; here
// one set is installed for the process (the simulation by default).
struct SdkSet {
    std::shared_ptr<StoreSdk> store;
    std::shared_ptr<AuxSdk> aux;
    std::shared_ptr<AdSdk> ads;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<AnalyticsSdk> analytics;
};

// The installed set. When nothing was installed, the simulation is built from the
// "sdk-scenario" setting on first use; a scenario that cannot be read throws.
const SdkSet& Sdks();
// Reads the "sdk-scenario" setting's scenario and installs the simulation over it now, so a
// bad scenario stops the start (ScenarioError names the file and the key) before anything runs.
void InstallSdksFromSettings();
void InstallSdks(SdkSet set);
// Drops the installed set (tests).
void ResetSdks();

}  // namespace ChannelSdks
