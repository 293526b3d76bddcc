#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/tasks/cancellation.h"
#include "engine/tasks/routine.h"

namespace eng {

class Clock;
class Component;

// Points of the frame where task continuations run (see the loop in engine.cpp).
enum class Timing { Fixed, Frame, Late, EndOfFrame };
// Which time a delay counts: scaled (stops at time scale 0), unscaled, or real time.
enum class DelayKind { Scaled, Unscaled, Realtime };

namespace detail {
// One suspended wait. Its awaiter clears `handle` when the waiting coroutine is destroyed, so
// the scheduler drops the node instead of resuming freed memory.
struct WaitNode {
    enum class Kind { Yield, NextFrame, Delay, Poll };
    std::coroutine_handle<> handle;
    CancellationToken token;
    Kind kind = Kind::Yield;
    std::int64_t frame = 0;  // frame count when registered
    double remaining = 0.0;
    DelayKind delayKind = DelayKind::Scaled;
    std::function<bool()> poll;  // for Poll: true ends the wait
    bool canceled = false;
    std::exception_ptr error;
};
}  // namespace detail

// Runs task continuations and routines at their points of the frame, on the main thread.
class Scheduler {
public:
    explicit Scheduler(Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    Clock& GetClock() const { return clock_; }

    void Enqueue(Timing timing, std::shared_ptr<detail::WaitNode> node);
    // Resumes the waits of that timing registered before this call, first in first out.
    void RunTiming(Timing timing);
    std::size_t PendingCount(Timing timing) const;

    // Any thread: fn runs on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);
    void DrainPosted();
    void SetMainThread(std::thread::id id) { mainThread_ = id; }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Started-without-waiting tasks, destroyed at shutdown if still suspended.
    void AddDetached(std::coroutine_handle<> handle);
    void RemoveDetached(std::coroutine_handle<> handle);
    std::size_t DetachedCount() const { return detached_.size(); }

    // Routines ----------------------------------------------------------------------------
    RoutineHandle StartRoutine(Component& host, Routine routine);
    void StopRoutine(std::uint64_t id);
    void StopRoutinesOf(const Component& host);
    bool IsRoutineRunning(std::uint64_t id) const;
    std::size_t RoutineCount() const;
    // Resumes the routines whose wait belongs to this point of the frame.
    void RunRoutines(RoutineWait::Kind phase);

    // Shutdown: destroys every suspended routine and detached task.
    void DestroyAll();

private:
    struct RoutineRecord {
        std::uint64_t id = 0;
        const Component* host = nullptr;
        std::coroutine_handle<Routine::promise_type> handle;
        double startTime = 0.0;
        double startReal = 0.0;
        std::int64_t startFrame = 0;
        std::int64_t startFixed = 0;
        bool running = false;
        bool stopRequested = false;
        bool done = false;
    };

    void StepRoutine(RoutineRecord& record);
    void EndRoutine(RoutineRecord& record);
    bool RoutineReady(RoutineRecord& record, RoutineWait::Kind phase);
    RoutineRecord* FindRoutine(std::uint64_t id) const;
    bool Ready(detail::WaitNode& node, Timing timing, double realDelta);

    Clock& clock_;
    std::deque<std::shared_ptr<detail::WaitNode>> queues_[4];
    std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::unordered_set<void*> detached_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    int routineWalks_ = 0;
    double lastRealtime_ = 0.0;
    bool shuttingDown_ = false;
};

}  // namespace eng
