/*
 * Keeps a process-wide, mutex-guarded table of handlers and passes them an error that nothing
 * caught, either from a direct call or from the terminate hook, which then chains to the handler
 * it replaced.
 */
#include "ChannelSdks/UnhandledErrors.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace ChannelSdks {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<int, UnhandledErrorHandler> handlers;
    int next = 1;
};
Registry& TheRegistry() {
    static Registry* registry =
        new Registry();  // outlives static destruction: terminate may run late
    return *registry;
}

std::terminate_handler previousHandler = nullptr;

[[noreturn]] void OnTerminate() {
    RaiseUnhandledError(std::current_exception());
    if (previousHandler != nullptr)
        previousHandler();
    // Reached when there was no previous handler or it returned; a terminate handler must not
    // return.
    std::abort();
}
}  // namespace

int AddUnhandledErrorHandler(UnhandledErrorHandler handler) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Ids rise from 1 and are not reused, so the map's key order is also the order of
    // registration.
    const int id = r.next++;
    r.handlers.emplace(id, std::move(handler));
    return id;
}

void RemoveUnhandledErrorHandler(int id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.handlers.erase(id);
}

void RaiseUnhandledError(std::exception_ptr error) {
    // Handlers are copied under the lock and run after its release, so one may add or remove
    // handlers without deadlocking. One removed meanwhile can still run from this copy.
    std::vector<UnhandledErrorHandler> handlers;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (const auto& [id, h] : r.handlers)
            handlers.push_back(h);
    }
    for (const auto& h : handlers) {
        try {
            h(error);
        } catch (...) {
            // A failing handler must not hide the error from the others.
        }
    }
}

void InstallTerminateHook() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = std::set_terminate(&OnTerminate); });
}

}  // namespace ChannelSdks
