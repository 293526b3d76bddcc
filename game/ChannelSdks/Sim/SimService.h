#pragma once
// The local stand-in for the store, ad network, attribution and analytics services: it answers
// as its scenario says, records every call and logs it, and never reaches the network.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/Sim/Scenario.h"

namespace ChannelSdks::Sim {

struct SimCall {
    std::string sdk;
    std::string operation;
    std::vector<std::pair<std::string, std::string>> args;
    std::int64_t frame = 0;

    // The first argument with that name, or "".
    std::string Arg(std::string_view name) const;
};

class SimService : public std::enable_shared_from_this<SimService> {
public:
    explicit SimService(Scenario scenario);
    ~SimService();
    SimService(const SimService&) = delete;
    SimService& operator=(const SimService&) = delete;

    // Builds a service over the scenario and installs it as the process's SDK set.
    static std::shared_ptr<SimService> Install(Scenario scenario);
    // The service installed by Install or by the hub's first use; null when another set is in.
    static std::shared_ptr<SimService> Current();

    SdkSet MakeSdkSet();
    const Scenario& GetScenario() const { return scenario_; }

    // Every call so far, in call order. Keys are recorded as given.
    std::vector<SimCall> Calls() const;
    std::vector<SimCall> CallsOf(std::string_view sdk, std::string_view operation) const;
    // Offers the game's play-again controller answered.
    std::vector<PlayAgainOffer> PlayAgainAnswers() const;
    // Waits for the worker threads started so far.
    void JoinWorkers();

    // For the simulated SDK objects ----------------------------------------------------------
    using Args = std::vector<std::pair<std::string, std::string>>;
    // Records and logs one call; arguments named in `secret` are logged as "***". Throws when
    // the scenario makes this call throw.
    void Record(std::string_view sdk, std::string_view operation, Args args,
                std::initializer_list<std::string_view> secret = {});
    void LogAnswer(std::string_view sdk, std::string_view operation, std::string_view text);
    // Runs fn after the frames and real seconds, on the main thread (through the post queue) or
    // on a new worker thread.
    void Deliver(int frames, double seconds, bool worker, std::function<void()> fn);
    // Counts calls of one kind: the index picks the answer.
    std::size_t NextIndex(std::string_view counter);
    void AddPlayAgainAnswer(const PlayAgainOffer& offer);
    void StartWorker(std::function<void()> fn);

private:
    Scenario scenario_;
    mutable std::mutex mutex_;
    std::vector<SimCall> calls_;
    std::vector<std::pair<std::string, std::size_t>> counters_;
    std::vector<PlayAgainOffer> playAgain_;
    std::mutex workerMutex_;
    std::vector<std::thread> workers_;
};

}  // namespace ChannelSdks::Sim
