#include "engine/core/clock.h"

#include <algorithm>

namespace eng {

namespace {
// Accumulated float sums drift by a few ulps; a step this close to due is due.
constexpr double kFixedEpsilon = 1e-9;
}  // namespace

void Clock::SetTimeScale(double scale) {
    timeScale_ = scale > 0.0 ? scale : 0.0;
}

void Clock::SetFixedDeltaTime(double seconds) {
    if (seconds > 0.0)
        fixedDelta_ = seconds;
}

void Clock::SetMaximumDeltaTime(double seconds) {
    if (seconds > 0.0)
        maxDelta_ = seconds;
}

void Clock::BeginFrame(double unscaledDelta, double realtimeAdvance) {
    unscaledDelta = std::max(0.0, unscaledDelta);
    frameCount_.fetch_add(1, std::memory_order_relaxed);
    unscaledDelta_ = unscaledDelta;
    delta_ = std::min(unscaledDelta, maxDelta_) * timeScale_;
    time_ += delta_;
    unscaledTime_ += unscaledDelta;
    // Only the main thread writes the real time.
    realtime_.store(realtime_.load(std::memory_order_relaxed) + std::max(0.0, realtimeAdvance),
                    std::memory_order_relaxed);
    accumulator_ += delta_;
}

bool Clock::BeginFixedStep() {
    if (accumulator_ + kFixedEpsilon < fixedDelta_)
        return false;
    accumulator_ -= fixedDelta_;
    if (accumulator_ < 0.0)
        accumulator_ = 0.0;
    fixedTime_ += fixedDelta_;
    ++fixedSteps_;
    inFixed_ = true;
    return true;
}

void Clock::EndFixedStep() {
    inFixed_ = false;
}

}  // namespace eng
