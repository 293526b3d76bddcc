/*
 * Adds up frame time and fires the callback with a zero-based index, then the time-out callback
 * after the last firing.
 */
#include "SDK/Interval.h"

#include <utility>

namespace GameBase {

Interval::Interval(int id, float intervalSeconds, int times, UpdateFunc update,
                   bool closeOnSceneUnload)
    : Id(id),
      interval(intervalSeconds),
      maxTimes(times),
      updateDelegate(std::move(update)),
      IsCloseOnSenceUnload(closeOnSceneUnload) {}

bool Interval::Step(float passed) {
    delta += passed;
    if (delta >= interval) {
        // Subtracting keeps the surplus: with interval 1, a step of 2.5 fires once and leaves 1.5.
        delta -= interval;
        if (usedTimes < maxTimes) {
            if (updateDelegate)
                updateDelegate(usedTimes, maxTimes);
            usedTimes += 1;
            if (usedTimes == maxTimes && timeOutDelegate)
                timeOutDelegate();
        }
    }
    return usedTimes == maxTimes;
}

}  // namespace GameBase
