/*
 * Steps the engine through whole frames at a chosen frame delta and time scale, then compares the
 * clock's counts and times with figures worked out by hand. A component attached before the first
 * frame samples the clock from inside the fixed phase, because DeltaTime gives a different answer
 * there than it does between frames.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

class Counter : public eng::Component {
public:
    int fixedSteps = 0;
    double fixedDeltaSeen = 0.0;
    double fixedTimeSeen = 0.0;
    // Keeps the values of the latest fixed step, so after the run they can be held against the
    // clock's final FixedTime.
    void OnFixedStep() override {
        ++fixedSteps;
        fixedDeltaSeen = eng::Engine::Current()->Clock().DeltaTime();
        fixedTimeSeen = eng::Engine::Current()->Clock().Time();
    }
};

struct ClockCase {
    double frameDelta;
    double timeScale;
    int frames;
    int fixedSteps;
    double scaledTime;
    double unscaledTime;
    friend void PrintTo(const ClockCase& c, std::ostream* os) {
        *os << "delta " << c.frameDelta << " scale " << c.timeScale;
    }
};

class ClockTable : public EngineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTable, FrameDeltaAndTimeScaleGiveFixedStepsAndTimes) {
    const ClockCase& c = GetParam();
    engine().SetFixedFrameDelta(c.frameDelta);
    clock().SetTimeScale(c.timeScale);
    // Started before the first frame so it sees every fixed step after its start.
    auto& counter = world().CreateObject("counter").AddComponent<Counter>();
    Step(c.frames);
    EXPECT_EQ(clock().FrameCount(), c.frames);
    EXPECT_EQ(clock().FixedStepCount(), c.fixedSteps);
    EXPECT_NEAR(clock().Time(), c.scaledTime, 1e-9);
    EXPECT_NEAR(clock().UnscaledTime(), c.unscaledTime, 1e-9);
    EXPECT_NEAR(clock().RealtimeSinceStartup(), c.frameDelta * c.frames, 1e-9)
        << "stepped runs advance real time by each step";
    // At scale 0 no fixed step runs and the samples stay at 0. The counter is asked for more than
    // zero, not for the clock's full count, because a fixed step in frame 1 comes before the
    // component has started.
    if (c.fixedSteps > 0) {
        EXPECT_GT(counter.fixedSteps, 0);
        EXPECT_DOUBLE_EQ(counter.fixedDeltaSeen, 0.02) << "inside the fixed phase delta is 0.02";
        EXPECT_NEAR(counter.fixedTimeSeen, clock().FixedTime(), 1e-12);
    }
}

// Fixed steps follow scaled time divided by 0.02. Ten frames of 0.05 s give 0.5 s and 25 steps;
// three capped frames give 3 * 1/3 = 1 s and 50 steps while unscaled time still reaches 1.5 s;
// scale 2 turns each 0.02 s frame into two steps, so 50 frames give 100.
INSTANTIATE_TEST_SUITE_P(Cases, ClockTable,
                         ::testing::Values(ClockCase{0.02, 1.0, 50, 50, 1.0, 1.0},
                                           ClockCase{0.05, 1.0, 10, 25, 0.5, 0.5},
                                           // 0.5 s frames are capped at 1/3 s of scaled time.
                                           ClockCase{0.5, 1.0, 3, 50, 1.0, 1.5},
                                           ClockCase{0.02, 0.0, 50, 0, 0.0, 1.0},
                                           ClockCase{0.02, 2.0, 50, 100, 2.0, 1.0}));

TEST_F(EngineTest, DeltaTimeReadsTheFrameDeltaOutsideTheFixedPhase) {
    Step();
    EXPECT_EQ(clock().FrameCount(), 1);
    EXPECT_DOUBLE_EQ(clock().DeltaTime(), kFrameDelta);
    EXPECT_DOUBLE_EQ(clock().UnscaledDeltaTime(), kFrameDelta);
    EXPECT_FALSE(clock().InFixedStep());
    clock().SetTimeScale(-3.0);
    EXPECT_EQ(clock().TimeScale(), 0.0) << "a negative scale stops time";
}

TEST_F(EngineTest, StepSecondsRunsWholeFramesUntilTheTimeHasPassed) {
    StepSeconds(1.0);
    EXPECT_EQ(clock().FrameCount(), 70);
    EXPECT_NEAR(clock().UnscaledTime(), 1.0, 1e-9);
}

}  // namespace
