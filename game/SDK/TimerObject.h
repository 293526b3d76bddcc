#pragma once

#include <functional>

#include "engine/platform/datetime.h"

namespace GameBase {

// One timer of TimerMgr: counts its life down by frame time, reporting the remaining seconds to
// its update callback and running its time-out when the life reaches 0.
class TimerObject {
public:
    using UpdateFunc = std::function<void(float lifeLeft)>;
    using TimeOutFunc = std::function<void()>;

    TimerObject(int id, float life, UpdateFunc update, TimeOutFunc timeOut, bool closeOnSceneUnload,
                eng::DateTime born);

    int Id;
    float lifeTime;
    float maxLife;
    UpdateFunc updateDelegate;
    TimeOutFunc timeOutDelegate;
    bool IsCloseOnSenceUnload;
    bool IsTobeRemove = false;
    eng::DateTime bornTime;

    float LifeTime() const { return lifeTime; }

    // One frame's step; true when finished. The life never goes below 0; a callback that gives
    // the timer a new life (TimerMgr::UpdateLeft) keeps it running.
    bool Step(float delta);
};

}  // namespace GameBase
