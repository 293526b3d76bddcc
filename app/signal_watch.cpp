/*
 * Blocks SIGINT and SIGTERM in the constructing thread and collects them with sigtimedwait on a
 * thread of its own, so the callback runs as ordinary code.
 */
#include "app/signal_watch.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace ferrowick {

namespace {
sigset_t QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = QuitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] {
        const sigset_t signals = QuitSignals();
        // Polls so the destructor can stop it without sending a signal of its own.
        const timespec tick{0, 50'000'000};
        // Each wait lasts at most 50 ms, so without a callback in progress the destructor's join
        // returns about that soon after stop_ is set.
        while (!stop_.load()) {
            const int sig = sigtimedwait(&signals, nullptr, &tick);
            if (sig > 0 && onSignal_) {
                onSignal_(sig);
            }
        }
    });
}

SignalWatch::~SignalWatch() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace ferrowick
