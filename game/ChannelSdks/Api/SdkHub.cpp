/*
 * Holds the process's one installed SDK set and the simulation behind it, both guarded by one
 * mutex. Sdks() builds the simulation on first use, while an explicit install replaces whatever
 * was there.
 */
#include "ChannelSdks/Api/SdkHub.h"

#include <mutex>

#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/SimService.h"

namespace ChannelSdks {

namespace {
struct Hub {
    // Recursive because Sdks() holds it while Install() locks it again and calls InstallSdks(),
    // which locks it a third time.
    std::recursive_mutex mutex;
    std::optional<SdkSet> set;
    std::shared_ptr<Sim::SimService> sim;
};
Hub& TheHub() {
    static Hub hub;
    return hub;
}
}  // namespace

const SdkSet& Sdks() {
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    if (!hub.set)
        Sim::SimService::Install(Sim::LoadScenario(CurrentSdkSettings().scenario));
    return *hub.set;
}

void InstallSdksFromSettings() {
    Sim::SimService::Install(Sim::LoadScenario(CurrentSdkSettings().scenario));
}

void InstallSdks(SdkSet set) {
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    hub.set = std::move(set);
    hub.sim.reset();
}

void ResetSdks() {
    Hub& hub = TheHub();
    std::shared_ptr<Sim::SimService> sim;
    {
        std::lock_guard lock(hub.mutex);
        hub.set.reset();
        sim = std::move(hub.sim);
    }
    // Joined after the lock is released, as a worker waiting for the hub's mutex could otherwise
    // never finish.
    if (sim)
        sim->JoinWorkers();
}

namespace Sim {

std::shared_ptr<SimService> SimService::Install(Scenario scenario) {
    auto service = std::make_shared<SimService>(std::move(scenario));
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    // InstallSdks() clears hub.sim, so the service must be stored after this call.
    InstallSdks(service->MakeSdkSet());
    hub.sim = service;
    return service;
}

std::shared_ptr<SimService> SimService::Current() {
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    return hub.sim;
}

}  // namespace Sim
}  // namespace ChannelSdks
