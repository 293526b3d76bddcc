#pragma once
// The notice of an error that nothing caught, from any thread. Subscribers run on the raising
// thread and must be thread-safe.

#include <exception>
#include <functional>

namespace ChannelSdks {

using UnhandledErrorHandler = std::function<void(std::exception_ptr error)>;

// Answers an id for RemoveUnhandledErrorHandler.
int AddUnhandledErrorHandler(UnhandledErrorHandler handler);
void RemoveUnhandledErrorHandler(int id);
// Runs every handler with the error (null: an unknown error).
void RaiseUnhandledError(std::exception_ptr error);
// Once per process: std::terminate (an exception escaping any thread, among others) raises
// the notice with the current exception, then ends the process as before.
void InstallTerminateHook();

}  // namespace ChannelSdks
