#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ferrowick {

// Turns SIGINT and SIGTERM into a call on a watcher thread, so the run ends through the normal
// quit sequence instead of dying inside a signal handler. Construct before any other thread:
// the signals are blocked in the constructing thread and every thread it starts later.
class SignalWatch {
public:
    explicit SignalWatch(std::function<void(int signal)> onSignal);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    std::function<void(int)> onSignal_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace ferrowick
