/*
 * Measures how a clock splits running time between numbered parts. The clock is set as an engine
 * service and scopes find it there, so a scope is opened without being handed one. Opening an
 * inner scope pauses the outer one's count, and closing it resumes that count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/core/part_clock.h"
#include "support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;

// Spins instead of sleeping, because a sleep may overrun by more than the 10 ms margin the tests
// allow.
void Busy(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

class PartClockTest : public EngineTest {};

TEST_F(PartClockTest, NestedScopesCountOnlyTheirOwnTime) {
    auto clock = std::make_shared<eng::PartClock>();
    engine().SetService<eng::PartClock>(clock);
    {
        eng::PartScope outer(5);
        Busy(20ms);
        {
            eng::PartScope inner(6);
            Busy(30ms);
            {
                // Part 5 is open twice here, with part 6 between: 5 collects 20 + 10 = 30 ms and 6
                // keeps its own 30 ms.
                eng::PartScope again(5);
                Busy(10ms);
            }
        }
    }
    // Busy waits end by the wall clock, so only the scopes' own overhead comes on top.
    EXPECT_GE(clock->Seconds(5), 0.030) << "its own 20 ms and the nested 10 ms";
    EXPECT_LT(clock->Seconds(5), 0.040);
    EXPECT_GE(clock->Seconds(6), 0.030) << "the inner scope without the one in it";
    EXPECT_LT(clock->Seconds(6), 0.040);
    EXPECT_NEAR(clock->Total(), clock->Seconds(5) + clock->Seconds(6), 1e-12);
    // Indices below zero and at kParts are out of range and read as zero.
    EXPECT_EQ(clock->Seconds(-1), 0.0);
    EXPECT_EQ(clock->Seconds(eng::PartClock::kParts), 0.0);
    clock->Reset();
    EXPECT_EQ(clock->Total(), 0.0);
}

TEST_F(PartClockTest, WithoutAClockAScopeDoesNothingAndFramesStillRun) {
    { eng::PartScope scope(1); }
    engine().Step(3);
    auto clock = std::make_shared<eng::PartClock>();
    engine().SetService<eng::PartClock>(clock);
    engine().Step(3);
    EXPECT_GE(clock->Seconds(eng::PartClock::Navigation), 0.0);
    // A reset while a scope is open loses that scope, not the clock's balance.
    {
        eng::PartScope open(2);
        clock->Reset();
    }
    EXPECT_EQ(clock->Seconds(2), 0.0);
}

}  // namespace
