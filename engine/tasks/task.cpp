/*
 * Builds the waits and combinators that tasks await on top of the current engine's Scheduler. Most
 * waits fill a WaitNode with a kind and a token, and WaitOn awaits it at a given Timing. WhenAll
 * and WhenAny wrap each task in a detached runner; the runners share a JoinState, record the
 * outcome there and wake the join. AnyRunner and FinishDetached hand leftover errors to
 * ReportUnobserved, which logs them unless they are cancellations.
 */
#include "engine/tasks/task.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace eng {

namespace detail {

Scheduler& CurrentScheduler() {
    Engine* engine = Engine::Current();
    if (!engine)
        throw InvalidOperationError("tasks need a running engine");
    return engine->Scheduler();
}

void ReportUnobserved(std::exception_ptr error) noexcept {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        // Cancellation ends a task quietly.
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogException(std::string_view("unknown exception in a task"));
    }
}

void FinishDetached(std::coroutine_handle<> handle, std::exception_ptr error) noexcept {
    // Unregistered before it is destroyed, or DestroyAll would later destroy the same frame again.
    // The error is a separate parameter and so outlasts the frame.
    if (Engine* engine = Engine::Current())
        engine->Scheduler().RemoveDetached(handle);
    handle.destroy();
    ReportUnobserved(std::move(error));
}

namespace {
std::shared_ptr<WaitNode> MakeNode(WaitNode::Kind kind, CancellationToken token) {
    auto node = std::make_shared<WaitNode>();
    node->kind = kind;
    node->token = std::move(token);
    return node;
}
}  // namespace

Task<> AllRunner(Task<> task, std::shared_ptr<JoinState> state) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Only the first error is kept, and the countdown below runs after a failure too, so one
        // failed task does not end the join early.
        if (!state->error)
            state->error = std::current_exception();
    }
    if (--state->remaining == 0)
        state->Wake();
}

Task<> AnyRunner(Task<> task, int index, std::shared_ptr<JoinState> state) {
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // A negative winner means no task has ended yet. If task 1 of three ends first, even by
    // throwing, winner becomes 1; tasks 0 and 2 are not cancelled, and only their errors are still
    // reported.
    if (state->winner < 0) {
        state->winner = index;
        state->error = error;
        state->Wake();
    } else {
        ReportUnobserved(error);
    }
}

Task<> WaitOn(std::shared_ptr<WaitNode> node, Timing timing) {
    co_await WaitAwaiter(std::move(node), timing);
}

}  // namespace detail

Task<> Completed() {
    co_return;
}

Task<> NextFrame(CancellationToken token) {
    return detail::WaitOn(detail::MakeNode(detail::WaitNode::Kind::NextFrame, std::move(token)),
                          Timing::Frame);
}

Task<> Yield(Timing timing, CancellationToken token) {
    return detail::WaitOn(detail::MakeNode(detail::WaitNode::Kind::Yield, std::move(token)),
                          timing);
}

Task<> Delay(double seconds, DelayKind kind, CancellationToken token) {
    auto node = detail::MakeNode(detail::WaitNode::Kind::Delay, std::move(token));
    // Zero or less still waits for a later frame, because Ready checks the frame count first.
    node->remaining = seconds;
    node->delayKind = kind;
    return detail::WaitOn(std::move(node), Timing::Frame);
}

Task<> Delay(double seconds, CancellationToken token) {
    return Delay(seconds, DelayKind::Scaled, std::move(token));
}

Task<> DelayFrames(int frames, CancellationToken token) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame(token);
    // Covers a count of 0 or less, where no wait looked at the token, and a cancellation that came
    // after the last wait.
    token.ThrowIfCancellationRequested();
}

Task<> WaitUntil(std::function<bool()> predicate, CancellationToken token) {
    auto node = detail::MakeNode(detail::WaitNode::Kind::Poll, std::move(token));
    // Ready calls this on each Frame run, possibly in the same frame, until it returns true or
    // throws.
    node->poll = std::move(predicate);
    return detail::WaitOn(std::move(node), Timing::Frame);
}

Task<> WaitWhile(std::function<bool()> predicate, CancellationToken token) {
    auto node = detail::MakeNode(detail::WaitNode::Kind::Poll, std::move(token));
    node->poll = [p = std::move(predicate)] { return !p(); };
    return detail::WaitOn(std::move(node), Timing::Frame);
}

Task<> EndOfFrame(CancellationToken token) {
    return Yield(Timing::EndOfFrame, std::move(token));
}

Task<> SwitchToMainThread() {
    co_await detail::MainThreadAwaiter{};
}

Task<bool> SuppressCancellation(Task<> task) {
    bool canceled = false;
    try {
        co_await std::move(task);
    } catch (const OperationCanceled&) {
        canceled = true;
    }
    co_return canceled;
}

Task<> WhenAll(std::vector<Task<>> tasks) {
    auto state = std::make_shared<detail::JoinState>();
    // Set to the full count before any runner starts, so an early finisher cannot bring it to zero
    // while others have yet to start.
    state->remaining = tasks.size();
    for (auto& t : tasks)
        detail::AllRunner(std::move(t), state).Forget();
    co_await detail::JoinAwaiter(state);
    if (state->error)
        std::rethrow_exception(state->error);
}

Task<int> WhenAny(std::vector<Task<>> tasks) {
    // Without tasks there would be no runner to set a winner and wake the join.
    if (tasks.empty())
        throw ArgumentError("WhenAny needs at least one task");
    auto state = std::make_shared<detail::JoinState>();
    state->any = true;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        detail::AnyRunner(std::move(tasks[i]), static_cast<int>(i), state).Forget();
    co_await detail::JoinAwaiter(state);
    if (state->error)
        std::rethrow_exception(state->error);
    co_return state->winner;
}

void MainThread::Post(std::function<void()> fn) {
    detail::CurrentScheduler().Post(std::move(fn));
}

bool MainThread::IsCurrent() {
    Engine* engine = Engine::Current();
    return engine && engine->Scheduler().IsMainThread();
}

bool RoutineHandle::IsRunning() const {
    Engine* engine = Engine::Current();
    // False for an empty handle or without a current engine; an ended routine whose record was
    // erased is not found and also gives false.
    return id_ != 0 && engine && engine->Scheduler().IsRoutineRunning(id_);
}

}  // namespace eng
