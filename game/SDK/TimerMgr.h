#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "SDK/Base/Singleton.h"
#include "SDK/Interval.h"
#include "SDK/TimerObject.h"

namespace GameBase {

// One-shot timers and counted intervals measured in seconds of frame time, stepped by the
// updater. Creation returns the id at once; the object is admitted (starts running) on a later
// tick, at most one timer and one interval per tick, in creation order. Timers and intervals
// share one id sequence from 0. Main thread only; callbacks may create, remove or reset timers.
class TimerMgr : public Base::Singleton<TimerMgr> {
public:
    // Hooks the tick into the updater and listens for the framework's scene unload.
    TimerMgr();

    // The plain forms close on a framework scene unload; the "2" forms do not.
    int AddTimer(float life, TimerObject::UpdateFunc updateDelegate);
    int SetTimeOut(float life, TimerObject::TimeOutFunc timeOutDelegate);
    int AddInterval(float interval, int times, Interval::UpdateFunc updateDelegate);
    int AddTimer2(float life, TimerObject::UpdateFunc updateDelegate);
    int SetTimeOut2(float life, TimerObject::TimeOutFunc timeOutDelegate);
    int AddInterval2(float interval, int times, Interval::UpdateFunc updateDelegate);

    // Marks an admitted timer (interval) for removal at the next tick; ids still queued or of the
    // other kind are ignored.
    void RemoveTimer(int timerId);
    void RemoveInterval(int timerId);
    // The admitted timer with that id, or null.
    TimerObject* GetTimerObject(int timerId);
    // Gives an admitted timer a new life from the next tick; false for any other id.
    bool UpdateLeft(int timerId, float left);
    // The current id counter, advancing it.
    int getTimerSerialId() { return timerSerialId++; }

    // Called once by the constructor.
    void Register();
    // The updater callback: admissions, then a walk over each table (timers before intervals).
    void Tick(float delta);
    void eh_OnSceneUnloaded(int sceneId);

    int AdmittedTimerCount() const { return static_cast<int>(objDic.size()); }
    int AdmittedIntervalCount() const { return static_cast<int>(intervalDic.size()); }
    int QueuedTimerCount() const { return static_cast<int>(newAddObjQueue.size()); }
    int QueuedIntervalCount() const { return static_cast<int>(newAddIntervalQueue.size()); }

private:
    int NewTimer(float life, TimerObject::UpdateFunc update, TimerObject::TimeOutFunc timeOut,
                 bool closeOnSceneUnload);
    int NewInterval(float interval, int times, Interval::UpdateFunc update,
                    bool closeOnSceneUnload);
    bool AlreadyCollected(int id) const;
    template <typename Table>
    void RemoveCollected(Table& table);

    // Ordered by id: ids grow, so this is admission order.
    std::map<int, std::unique_ptr<TimerObject>> objDic;
    std::map<int, std::unique_ptr<Interval>> intervalDic;
    std::deque<std::unique_ptr<TimerObject>> newAddObjQueue;
    std::deque<std::unique_ptr<Interval>> newAddIntervalQueue;
    std::vector<int> tobeRemoveIdList;
    int timerSerialId = 0;
    bool walking_ = false;
};

}  // namespace GameBase
