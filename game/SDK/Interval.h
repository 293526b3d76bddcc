#pragma once

#include <functional>

namespace GameBase {

// One counted repetition of TimerMgr: fires every `interval` seconds of frame time (at most once
// per frame; the surplus carries over) until it has fired `maxTimes` times.
class Interval {
public:
    using UpdateFunc = std::function<void(int firing, int maxTimes)>;
    using TimeOutFunc = std::function<void()>;

    Interval(int id, float interval, int times, UpdateFunc update, bool closeOnSceneUnload);

    int Id;
    float interval;
    int maxTimes;
    int usedTimes = 0;
    float delta = 0.f;
    UpdateFunc updateDelegate;
    TimeOutFunc timeOutDelegate;
    bool IsCloseOnSenceUnload;
    bool IsTobeRemove = false;

    // One frame's step with the frame time passed; true when every firing is used.
    bool Step(float passed);
};

}  // namespace GameBase
