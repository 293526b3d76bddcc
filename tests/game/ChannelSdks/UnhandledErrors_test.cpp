/*
 * Checks that a registered handler sees an exception that escapes a thread before the process
 * dies, and that a handler which throws does not silence the rest.
 */
#include "ChannelSdks/UnhandledErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {
void PrintNotice(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
        std::fprintf(stderr, "notice: unknown\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "notice: %s\n", e.what());
    }
}
}  // namespace

TEST(UnhandledErrors, AnExceptionEscapingAThreadRaisesTheNoticeThenEndsTheProcess) {
    // The handler and the terminate hook are installed inside the death statement, which runs in a
    // child process, so neither stays behind for later tests.
    EXPECT_DEATH(
        {
            ChannelSdks::AddUnhandledErrorHandler(&PrintNotice);
            ChannelSdks::InstallTerminateHook();
            std::thread([] { throw std::runtime_error("escaped the worker"); }).join();
        },
        "notice: escaped the worker");
}

TEST(UnhandledErrors, HandlersRunUntilRemovedAndAFailingOneDoesNotStopTheOthers) {
    int calls = 0;
    const int failing = ChannelSdks::AddUnhandledErrorHandler(
        [](std::exception_ptr) { throw std::runtime_error("handler broke"); });
    const int counting =
        ChannelSdks::AddUnhandledErrorHandler([&](std::exception_ptr) { ++calls; });
    // The throwing handler was registered first, so a raise that stopped at that failure would
    // leave calls at 0.
    ChannelSdks::RaiseUnhandledError(nullptr);
    EXPECT_EQ(calls, 1);
    ChannelSdks::RemoveUnhandledErrorHandler(counting);
    ChannelSdks::RaiseUnhandledError(nullptr);
    EXPECT_EQ(calls, 1);
    ChannelSdks::RemoveUnhandledErrorHandler(failing);
}
