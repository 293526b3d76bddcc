#pragma once

#include <atomic>
#include <cstdint>

namespace eng {

// Frame timing, all in seconds and double precision. The engine advances it once per frame;
// inside the fixed-step phase the deltas and the scaled time read the fixed step.
class Clock {
public:
    static constexpr double kDefaultFixedDelta = 0.02;
    static constexpr double kDefaultMaxDelta = 1.0 / 3.0;

    // Scaled delta: min(unscaled delta, max delta) * time scale; the fixed step inside it.
    double DeltaTime() const { return inFixed_ ? fixedDelta_ : delta_; }
    // The frame's measured delta, neither capped nor scaled.
    double UnscaledDeltaTime() const { return inFixed_ ? fixedDelta_ : unscaledDelta_; }
    double Time() const { return inFixed_ ? fixedTime_ : time_; }
    double UnscaledTime() const { return unscaledTime_; }
    // Monotonic real time in paced runs; in stepped runs the sum of the steps' deltas. Readable
    // from any thread (crash reports and log sinks run off the main thread).
    double RealtimeSinceStartup() const { return realtime_.load(std::memory_order_relaxed); }
    double TimeScale() const { return timeScale_; }
    // 0 or more; at 0 scaled time, scaled delays and fixed steps stop. Negative values become 0.
    void SetTimeScale(double scale);
    // 1 during the first frame. Readable from any thread, like the real time.
    std::int64_t FrameCount() const { return frameCount_.load(std::memory_order_relaxed); }
    double FixedDeltaTime() const { return fixedDelta_; }
    void SetFixedDeltaTime(double seconds);
    double MaximumDeltaTime() const { return maxDelta_; }
    void SetMaximumDeltaTime(double seconds);
    bool InFixedStep() const { return inFixed_; }
    std::int64_t FixedStepCount() const { return fixedSteps_; }
    double FixedTime() const { return fixedTime_; }

    // Engine side: start a frame with its measured delta and real-time advance.
    void BeginFrame(double unscaledDelta, double realtimeAdvance);
    // Engine side: true while another fixed step is due; each call that returns true enters it.
    bool BeginFixedStep();
    void EndFixedStep();

private:
    double delta_ = 0.0;
    double unscaledDelta_ = 0.0;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    std::atomic<double> realtime_{0.0};
    double timeScale_ = 1.0;
    double fixedDelta_ = kDefaultFixedDelta;
    double maxDelta_ = kDefaultMaxDelta;
    double fixedTime_ = 0.0;
    double accumulator_ = 0.0;
    std::atomic<std::int64_t> frameCount_{0};
    std::int64_t fixedSteps_ = 0;
    bool inFixed_ = false;
};

}  // namespace eng
