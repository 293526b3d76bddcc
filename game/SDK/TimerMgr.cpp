/*
 * Runs timers and intervals off the updater's tick. A new object waits in a queue until Tick moves
 * it into the table of its kind, keyed by id; Tick then walks the table, steps each object and
 * notes the ids that are finished or marked. Callbacks run inside that walk, so entries are erased
 * only after it. Both walks share one id list, which is why it is emptied between them.
 */
#include "SDK/TimerMgr.h"

#include <algorithm>
#include <utility>

#include "SDK/DateTimeMgr.h"
#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Updater.h"
#include "engine/core/engine.h"

namespace GameBase {

namespace {
// Raised for the length of a table walk, also when a callback throws out of it.
class WalkScope {
public:
    explicit WalkScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~WalkScope() { flag_ = false; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

TimerMgr::TimerMgr() {
    Register();
}

void TimerMgr::Register() {
    Updater::Instance().RegisterUpdate(ENG_METHOD(this, &TimerMgr::Tick));
    EventCenter::Instance().AddListener<int>(Define::EvtId_OnSceneUnload_0i,
                                             ENG_METHOD(this, &TimerMgr::eh_OnSceneUnloaded));
}

int TimerMgr::AddTimer(float life, TimerObject::UpdateFunc updateDelegate) {
    return NewTimer(life, std::move(updateDelegate), nullptr, true);
}
int TimerMgr::SetTimeOut(float life, TimerObject::TimeOutFunc timeOutDelegate) {
    return NewTimer(life, nullptr, std::move(timeOutDelegate), true);
}
int TimerMgr::AddInterval(float interval, int times, Interval::UpdateFunc updateDelegate) {
    return NewInterval(interval, times, std::move(updateDelegate), true);
}
int TimerMgr::AddTimer2(float life, TimerObject::UpdateFunc updateDelegate) {
    return NewTimer(life, std::move(updateDelegate), nullptr, false);
}
int TimerMgr::SetTimeOut2(float life, TimerObject::TimeOutFunc timeOutDelegate) {
    return NewTimer(life, nullptr, std::move(timeOutDelegate), false);
}
int TimerMgr::AddInterval2(float interval, int times, Interval::UpdateFunc updateDelegate) {
    return NewInterval(interval, times, std::move(updateDelegate), false);
}

// The callback that a timer does not use is passed as null, and Step skips it. The id is given out
// before admission, so a caller can hold an id that RemoveTimer and GetTimerObject do not find
// yet.
int TimerMgr::NewTimer(float life, TimerObject::UpdateFunc update, TimerObject::TimeOutFunc timeOut,
                       bool closeOnSceneUnload) {
    const int id = getTimerSerialId();
    newAddObjQueue.push_back(std::make_unique<TimerObject>(
        id, life, std::move(update), std::move(timeOut), closeOnSceneUnload,
        DateTimeMgr::Instance().GetCurrentTime()));
    return id;
}

int TimerMgr::NewInterval(float interval, int times, Interval::UpdateFunc update,
                          bool closeOnSceneUnload) {
    const int id = getTimerSerialId();
    newAddIntervalQueue.push_back(
        std::make_unique<Interval>(id, interval, times, std::move(update), closeOnSceneUnload));
    return id;
}

// Only sets a mark, so it may be called from a callback during the walk. There, a timer with a
// higher id than the running one leaves in the same walk; one with a lower id, or the running one
// if it has life left, leaves in the next.
void TimerMgr::RemoveTimer(int timerId) {
    auto found = objDic.find(timerId);
    if (found != objDic.end())
        found->second->IsTobeRemove = true;
}

void TimerMgr::RemoveInterval(int timerId) {
    auto found = intervalDic.find(timerId);
    if (found != intervalDic.end())
        found->second->IsTobeRemove = true;
}

TimerObject* TimerMgr::GetTimerObject(int timerId) {
    auto found = objDic.find(timerId);
    return found == objDic.end() ? nullptr : found->second.get();
}

bool TimerMgr::UpdateLeft(int timerId, float left) {
    TimerObject* timer = GetTimerObject(timerId);
    if (timer == nullptr)
        return false;
    // Called from the timer's own time-out callback, a value above 0 makes Step report the timer
    // as unfinished, so it stays in the table. The removal mark is left as it is: a timer already
    // marked still goes.
    timer->lifeTime = left;
    timer->maxLife = left;
    if (eng::Engine* engine = eng::Engine::Current())
        timer->bornTime = engine->Wall().Now();
    return true;
}

bool TimerMgr::AlreadyCollected(int id) const {
    return std::find(tobeRemoveIdList.begin(), tobeRemoveIdList.end(), id) !=
           tobeRemoveIdList.end();
}

// Erasing an id that the table does not hold does nothing, and the list ends empty, ready for the
// next walk.
template <typename Table>
void TimerMgr::RemoveCollected(Table& table) {
    for (int id : tobeRemoveIdList)
        table.erase(id);
    tobeRemoveIdList.clear();
}

void TimerMgr::Tick(float delta) {
    // The timer taken in here is also stepped in this tick. With three timers queued, the last one
    // enters on the third tick and loses that tick's delta at once.
    if (!newAddObjQueue.empty()) {
        auto timer = std::move(newAddObjQueue.front());
        newAddObjQueue.pop_front();
        const int id = timer->Id;
        objDic.emplace(id, std::move(timer));
    }
    {
        // Ids left over from a walk a callback threw out of are finished or marked already:
        // they are not stepped again (a finished timer would time out twice), only removed.
        const bool leftovers = !tobeRemoveIdList.empty();
        WalkScope walk(walking_);
        // Timers created by a callback go to the queue and not into this map, so the loop's
        // iterator stays valid.
        for (auto& [id, timer] : objDic) {
            if (leftovers && AlreadyCollected(id))
                continue;
            // The mark is tested first: a marked timer is collected without a step, so neither of
            // its callbacks runs again.
            if (timer->IsTobeRemove || timer->Step(delta))
                tobeRemoveIdList.push_back(id);
        }
    }
    // Has to happen before the interval walk, which fills the same list.
    RemoveCollected(objDic);

    // This queue is read after the timer walk, so an interval created by a timer callback can be
    // admitted in the same tick if no other is waiting ahead of it.
    if (!newAddIntervalQueue.empty()) {
        auto interval = std::move(newAddIntervalQueue.front());
        newAddIntervalQueue.pop_front();
        const int id = interval->Id;
        intervalDic.emplace(id, std::move(interval));
    }
    {
        WalkScope walk(walking_);
        for (auto& [id, interval] : intervalDic) {
            if (interval->IsTobeRemove || interval->Step(delta))
                tobeRemoveIdList.push_back(id);
        }
    }
    RemoveCollected(intervalDic);
}

void TimerMgr::eh_OnSceneUnloaded(int /*sceneId*/) {
    // Reached from a callback inside a walk, erasing would pull the table from under it: the
    // objects are marked instead and leave at their next walk.
    if (walking_) {
        for (auto& [id, timer] : objDic)
            if (timer->IsCloseOnSenceUnload)
                timer->IsTobeRemove = true;
        for (auto& [id, interval] : intervalDic)
            if (interval->IsCloseOnSenceUnload)
                interval->IsTobeRemove = true;
        return;
    }
    // No walk is running here, so no iterator is at risk and the entries can go at once.
    std::erase_if(objDic, [](const auto& entry) { return entry.second->IsCloseOnSenceUnload; });
    std::erase_if(intervalDic,
                  [](const auto& entry) { return entry.second->IsCloseOnSenceUnload; });
}

}  // namespace GameBase
