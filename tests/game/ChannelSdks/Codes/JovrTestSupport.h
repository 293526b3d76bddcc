/*
 * Wraps the channel's asynchronous operations in small coroutines that store their outcome in a
 * plain struct, so that a test can start one, step frames and inspect the result later. StartUp
 * builds on this to bring the fixture's channel to a ready state. A scenario has to be installed
 * before any of these helpers is used.
 */
#pragma once

#include <exception>
#include <optional>

#include "ChannelSdks/Codes/JOVR.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

namespace platform_test {

// The store channel over the simulation, with helpers that start its operations.
class JovrTest : public PlatformTest {
public:
    ~JovrTest() override {
        // Ends pending shows while the channel still exists.
        jovr.Dispose();
        // These frames let work released by the disposal finish before the base class resets the
        // SDKs.
        Step(2);
    }

    // Done is set on return and on a throw alike; the error tells the two apart.
    struct Run {
        bool done = false;
        std::exception_ptr error;
    };
    // While a show is pending, ended is false. Afterwards either value or error is set.
    struct Answer {
        std::optional<bool> value;
        bool ended = false;
        std::exception_ptr error;
    };

    // The coroutine keeps both references across its suspensions, so the channel and the record
    // must outlive it.
    static eng::Task<> RunInit(Marrowfen::Quillory::JOVR& j, Run& run) {
        try {
            co_await j.InitSdkAsync(eng::CancellationToken::None());
        } catch (...) {
            run.error = std::current_exception();
        }
        run.done = true;
    }
    static eng::Task<> RunReward(Marrowfen::Quillory::JOVR& j, Answer& a) {
        try {
            a.value = co_await j.ShowRewardAdAsync(eng::CancellationToken::None());
        } catch (...) {
            a.error = std::current_exception();
        }
        a.ended = true;
    }
    static eng::Task<> RunMidgame(Marrowfen::Quillory::JOVR& j, Answer& a) {
        try {
            a.value = co_await j.ShowSdkMidgameAdAsync(eng::CancellationToken::None());
        } catch (...) {
            a.error = std::current_exception();
        }
        a.ended = true;
    }

    // Logs in and starts the ad network; true once both preloads are held (when they load).
    void StartUp(bool waitForAds = true) {
        Run run;
        RunInit(jovr, run).Forget();
        // A fatal assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(StepUntil([&] { return run.done; }, 200));
        ASSERT_FALSE(run.error);
        if (waitForAds) {
            ASSERT_TRUE(StepUntil(
                [&] { return jovr.rewardAd != nullptr && jovr.fullScreenVideoAd != nullptr; },
                200));
        }
    }

    // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer counts as no
    // cancellation.
    static bool IsCancellation(const std::exception_ptr& e) {
        try {
            if (e)
                std::rethrow_exception(e);
        } catch (const eng::OperationCanceled&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    Marrowfen::Quillory::JOVR jovr;
};

}  // namespace platform_test
