/*
 * Steps a single countdown and decides whether it has finished.
 */
#include "SDK/TimerObject.h"

#include <utility>

namespace GameBase {

TimerObject::TimerObject(int id, float life, UpdateFunc update, TimeOutFunc timeOut,
                         bool closeOnSceneUnload, eng::DateTime born)
    : Id(id),
      lifeTime(life),
      maxLife(life),
      updateDelegate(std::move(update)),
      timeOutDelegate(std::move(timeOut)),
      IsCloseOnSenceUnload(closeOnSceneUnload),
      bornTime(born) {}

bool TimerObject::Step(float delta) {
    const float left = lifeTime - delta;
    // Clamping to exactly 0 makes the comparisons below exact: 0.01 left with a delta of 0.016
    // gives 0, not -0.006.
    lifeTime = left <= 0.f ? 0.f : left;
    if (updateDelegate)
        updateDelegate(lifeTime);
    if (lifeTime != 0.f)
        return false;
    if (timeOutDelegate)
        timeOutDelegate();
    // Read again because the time-out callback may have set a new life.
    return lifeTime == 0.f;
}

}  // namespace GameBase
