/*
 * Drives suspended tasks and component routines from the frame loop. Task waits arrive through
 * Enqueue as nodes in one queue per Timing, and RunTiming resumes those whose condition holds;
 * routines are records that RunRoutines walks, resuming the ones whose wait fits the phase. Only
 * the posted work is guarded by a mutex, so that other threads can hand functions to DrainPosted.
 * Resumed coroutines may call back into the scheduler, so both loops fix their count up front, and
 * ended routines are marked first and erased when the outermost walk ends.
 */
#include "engine/tasks/scheduler.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/log/log.h"

namespace eng {

namespace {
// Seconds of slack for rounding: a delay with 1e-10 left counts as over rather than costing
// another frame.
constexpr double kTimeEpsilon = 1e-9;

void LogFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogException(std::string_view("unknown exception"));
    }
}
}  // namespace

Scheduler::Scheduler(Clock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
    DestroyAll();
}

void Scheduler::Enqueue(Timing timing, std::shared_ptr<detail::WaitNode> node) {
    // Ready compares this stamp with the current frame, so a NextFrame or Delay wait cannot end in
    // the frame it began.
    node->frame = clock_.FrameCount();
    queues_[static_cast<int>(timing)].push_back(std::move(node));
}

std::size_t Scheduler::PendingCount(Timing timing) const {
    std::size_t n = 0;
    for (const auto& node : queues_[static_cast<int>(timing)])
        if (node->handle)
            ++n;
    return n;
}

bool Scheduler::Ready(detail::WaitNode& node, Timing timing, double realDelta) {
    using Kind = detail::WaitNode::Kind;
    // Conditions are tested only for Timing::Frame; at the other points a queued wait ends on the
    // next run.
    if (timing != Timing::Frame)
        return true;
    switch (node.kind) {
        case Kind::Yield:
            return true;
        case Kind::NextFrame:
            return clock_.FrameCount() > node.frame;
        case Kind::Delay: {
            if (clock_.FrameCount() <= node.frame)
                return false;
            double delta = node.delayKind == DelayKind::Scaled     ? clock_.DeltaTime()
                           : node.delayKind == DelayKind::Unscaled ? clock_.UnscaledDeltaTime()
                                                                   : realDelta;
            // With one run per frame, a delay of 0.05 queued in frame 10 with steps of 0.02 goes
            // to 0.03, 0.01 and -0.01 and ends in frame 13.
            node.remaining -= delta;
            return node.remaining <= kTimeEpsilon;
        }
        case Kind::Poll:
            try {
                return node.poll();
            } catch (...) {
                node.error = std::current_exception();
                return true;
            }
    }
    return true;
}

void Scheduler::RunTiming(Timing timing) {
    auto& queue = queues_[static_cast<int>(timing)];
    double realDelta = 0.0;
    if (timing == Timing::Frame) {
        realDelta = clock_.RealtimeSinceStartup() - lastRealtime_;
        lastRealtime_ = clock_.RealtimeSinceStartup();
    }
    // Only the waits present now: a continuation that waits again goes to a later run.
    std::size_t count = queue.size();
    for (std::size_t i = 0; i < count && !queue.empty(); ++i) {
        std::shared_ptr<detail::WaitNode> node = std::move(queue.front());
        queue.pop_front();
        if (!node->handle)
            continue;
        if (node->token.IsCancellationRequested()) {
            node->canceled = true;
        } else if (!Ready(*node, timing, realDelta)) {
            queue.push_back(std::move(node));
            continue;
        }
        // The handle is cleared before resuming, as the coroutine may finish and free itself; the
        // local shared_ptr keeps the node alive meanwhile.
        std::exchange(node->handle, nullptr).resume();
    }
}

void Scheduler::Post(std::function<void()> fn) {
    if (!fn)
        return;
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Scheduler::DrainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        // Swapping keeps the lock short and lets fn call Post again; that work waits for the next
        // drain.
        work.swap(posted_);
    }
    for (auto& fn : work) {
        try {
            fn();
        } catch (...) {
            LogFailure(std::current_exception());
        }
    }
}

void Scheduler::AddDetached(std::coroutine_handle<> handle) {
    detached_.insert(handle.address());
}

void Scheduler::RemoveDetached(std::coroutine_handle<> handle) {
    detached_.erase(handle.address());
}

// ---- Routines --------------------------------------------------------------------------------

RoutineHandle Scheduler::StartRoutine(Component& host, Routine routine) {
    auto handle = routine.Release();
    if (!handle)
        return {};
    // Release gave up ownership, so a refused routine must be destroyed here. The shutdown test
    // keeps destructors run by DestroyAll from adding records while it loops.
    if (shuttingDown_ || host.IsPendingDestroy() || !host.GetObject().ActiveInHierarchy()) {
        handle.destroy();
        LogError(fmt::format("routine not started: object '{}' is inactive or being destroyed",
                             host.GetObject().Name()));
        return {};
    }
    auto record = std::make_unique<RoutineRecord>();
    record->id = nextRoutineId_++;
    record->host = &host;
    record->handle = handle;
    RoutineRecord& ref = *record;
    routines_.push_back(std::move(record));
    // Runs the body up to its first wait before returning. The reference survives growth of the
    // vector, which holds pointers to the records.
    StepRoutine(ref);
    return RoutineHandle(ref.id);
}

void Scheduler::StepRoutine(RoutineRecord& r) {
    r.running = true;
    r.handle.resume();
    r.running = false;
    auto& promise = r.handle.promise();
    // While running is set, StopRoutine only leaves a request, since a frame must not be destroyed
    // while it executes; the request is honoured here.
    if (r.stopRequested || r.handle.done()) {
        if (r.handle.done() && promise.error)
            LogFailure(promise.error);
        EndRoutine(r);
        return;
    }
    r.startTime = clock_.Time();
    r.startReal = clock_.RealtimeSinceStartup();
    r.startFrame = clock_.FrameCount();
    r.startFixed = clock_.FixedStepCount();
}

void Scheduler::EndRoutine(RoutineRecord& r) {
    if (r.done)
        return;
    // Set before the frame is destroyed, so destructors of its locals that stop or query this
    // routine find it already ended.
    r.done = true;
    if (r.handle)
        std::exchange(r.handle, nullptr).destroy();
}

Scheduler::RoutineRecord* Scheduler::FindRoutine(std::uint64_t id) const {
    for (const auto& r : routines_)
        if (r->id == id)
            return r.get();
    return nullptr;
}

void Scheduler::StopRoutine(std::uint64_t id) {
    RoutineRecord* r = FindRoutine(id);
    if (!r || r->done)
        return;
    if (r->running)
        r->stopRequested = true;  // ends when it next suspends
    else
        EndRoutine(*r);
}

void Scheduler::StopRoutinesOf(const Component& host) {
    // Uses an index and reads the size anew each pass, since destroying a routine's locals may
    // start others and reallocate the vector.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.host == &host && !r.done)
            StopRoutine(r.id);
    }
}

bool Scheduler::IsRoutineRunning(std::uint64_t id) const {
    const RoutineRecord* r = FindRoutine(id);
    return r && !r->done;
}

std::size_t Scheduler::RoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->done; }));
}

bool Scheduler::RoutineReady(RoutineRecord& r, RoutineWait::Kind phase) {
    using Kind = RoutineWait::Kind;
    RoutineWait& wait = r.handle.promise().wait;
    switch (wait.kind) {
        case Kind::FixedStep:
            return phase == Kind::FixedStep && clock_.FixedStepCount() > r.startFixed;
        case Kind::EndOfFrame:
            return phase == Kind::EndOfFrame;
        default:
            break;
    }
    if (phase != Kind::NextFrame)
        return false;  // the routines phase of the frame
    bool laterFrame = clock_.FrameCount() > r.startFrame;
    switch (wait.kind) {
        case Kind::NextFrame:
            return laterFrame;
        case Kind::Seconds:
            // Seconds(1.5) begun at time 10 ends on the first later frame with time 11.5 or more;
            // Seconds(0) still waits for a later frame.
            return laterFrame && clock_.Time() - r.startTime + kTimeEpsilon >= wait.seconds;
        case Kind::RealSeconds:
            return laterFrame &&
                   clock_.RealtimeSinceStartup() - r.startReal + kTimeEpsilon >= wait.seconds;
        case Kind::Routine:
            // An id of 0, or of a routine already erased, is not found and counts as ended, so the
            // wait is over.
            return !IsRoutineRunning(wait.routine);
        case Kind::Until:
            return !wait.until || wait.until();
        default:
            return false;
    }
}

void Scheduler::RunRoutines(RoutineWait::Kind phase) {
    ++routineWalks_;
    // Routines started during the walk lie beyond this count; StartRoutine has already run their
    // first step.
    std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *routines_[i];
        // A host marked for destruction gets no further per-frame call, its routines included.
        if (r.done || r.running || r.host->IsPendingDestroy())
            continue;
        bool ready;
        try {
            ready = RoutineReady(r, phase);
        } catch (...) {
            LogFailure(std::current_exception());
            EndRoutine(r);
            continue;
        }
        if (ready)
            StepRoutine(r);
    }
    // A nested walk must not erase: it would shift the indexes and free records the outer walk
    // still uses.
    if (--routineWalks_ == 0)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                       [](const auto& r) { return r->done; }),
                        routines_.end());
}

void Scheduler::DestroyAll() {
    shuttingDown_ = true;
    for (auto& r : routines_)
        EndRoutine(*r);
    routines_.clear();
    // Destroying a root frame destroys the tasks it awaits; their waits drop out of the queues.
    while (!detached_.empty()) {
        void* address = *detached_.begin();
        // Taken out before destroying, as destructors may change the set; the loop takes the first
        // element afresh each time.
        detached_.erase(detached_.begin());
        std::coroutine_handle<>::from_address(address).destroy();
    }
    for (auto& q : queues_)
        q.clear();
    {
        std::lock_guard lock(postMutex_);
        posted_.clear();
    }
    shuttingDown_ = false;
}

}  // namespace eng
