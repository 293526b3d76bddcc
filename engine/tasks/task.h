#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/scheduler.h"

namespace eng {

template <typename T = void>
class Task;

namespace detail {

// The current engine's scheduler; throws InvalidOperationError when no engine is alive.
Scheduler& CurrentScheduler();
// A detached task ended: drop it from the scheduler, report a failure (cancellation ends
// quietly) and free the frame.
void FinishDetached(std::coroutine_handle<> handle, std::exception_ptr error) noexcept;
// Logs a failure nobody awaits, as Exception; cancellation is quiet.
void ReportUnobserved(std::exception_ptr error) noexcept;

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool detached = false;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.continuation)
                return p.continuation;
            if (p.detached)
                FinishDetached(h, p.error);
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct TaskPromise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T Take() {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct TaskPromise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void Take() {
        if (error)
            std::rethrow_exception(error);
    }
};

}  // namespace detail

// A lazy coroutine on the main thread: it starts when awaited, when started without waiting
// (Forget) or inside WhenAll/WhenAny, and then runs synchronously to its first wait.
template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept
        : handle_(std::exchange(other.handle_, {})),
          awaited_(std::exchange(other.awaited_, false)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
            awaited_ = std::exchange(other.awaited_, false);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_)
            handle_.destroy();
    }

    bool IsValid() const { return handle_ && !awaited_; }

    struct Awaiter {
        Handle handle;
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
            handle.promise().continuation = caller;
            return handle;
        }
        T await_resume() { return handle.promise().Take(); }
    };

    Awaiter operator co_await() & { return Awaiter{Started()}; }
    Awaiter operator co_await() && { return Awaiter{Started()}; }

    // Starts without waiting. A failure goes to the unobserved-error handler (logged as
    // Exception); an end by cancellation is quiet.
    void Forget() {
        if (!handle_ || awaited_)
            return;
        Handle h = std::exchange(handle_, {});
        h.promise().detached = true;
        try {
            detail::CurrentScheduler().AddDetached(h);
        } catch (...) {
            h.destroy();
            throw;
        }
        h.resume();
    }

    // `co_await Delay(1.0, token).SuppressCancellation()`: true when it was cancelled; for a
    // value task, the value or nullopt.
    Task<bool> SuppressCancellation() && requires std::is_void_v<T>;
    Task<std::optional<T>> SuppressCancellation() && requires(!std::is_void_v<T>);

private:
    // The frame stays owned by this object until it is destroyed, so the result can be read.
    Handle Started() {
        if (!handle_ || awaited_)
            throw InvalidOperationError("awaiting an empty or already awaited task");
        awaited_ = true;
        return handle_;
    }
    Handle handle_;
    bool awaited_ = false;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Awaiter for one scheduler wait.
struct WaitAwaiter {
    std::shared_ptr<WaitNode> node;
    Timing timing;

    bool await_ready() {
        if (node->token.IsCancellationRequested()) {
            node->canceled = true;
            return true;
        }
        if (node->kind == WaitNode::Kind::Poll && node->poll())
            return true;
        return false;
    }
    void await_suspend(std::coroutine_handle<> h) {
        node->handle = h;
        CurrentScheduler().Enqueue(timing, node);
    }
    void await_resume() const {
        if (node->error)
            std::rethrow_exception(node->error);
        if (node->canceled)
            throw OperationCanceled();
    }
    WaitAwaiter(std::shared_ptr<WaitNode> n, Timing t) : node(std::move(n)), timing(t) {}
    WaitAwaiter(WaitAwaiter&& other) noexcept = default;
    ~WaitAwaiter() {
        if (node)
            node->handle = nullptr;
    }
};

struct MainThreadAwaiter {
    bool await_ready() const { return CurrentScheduler().IsMainThread(); }
    void await_suspend(std::coroutine_handle<> h) const {
        CurrentScheduler().Post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

Task<> Completed();
template <typename T>
Task<T> FromResult(T value) {
    co_return value;
}
// Resumes in a later frame's frame timing, never in the current frame.
Task<> NextFrame(CancellationToken token = {});
// Resumes at the next run of that timing (the same frame when it has not run yet).
Task<> Yield(Timing timing = Timing::Frame, CancellationToken token = {});
// Counts the deltas of the frames after the call; resumes at the frame timing once reached.
Task<> Delay(double seconds, DelayKind kind = DelayKind::Scaled, CancellationToken token = {});
Task<> Delay(double seconds, CancellationToken token);
// Resumes at the frame timing after `frames` frames.
Task<> DelayFrames(int frames, CancellationToken token = {});
// Checked at once, then at each frame timing.
Task<> WaitUntil(std::function<bool()> predicate, CancellationToken token = {});
Task<> WaitWhile(std::function<bool()> predicate, CancellationToken token = {});
// Resumes after the GUI pass of the frame, before destruction.
Task<> EndOfFrame(CancellationToken token = {});
// Continues on the main thread (at once when already there, else in the next frame's first
// phase).
Task<> SwitchToMainThread();

// Cancellation of the awaited task becomes a returned flag: true when it was cancelled.
Task<bool> SuppressCancellation(Task<> task);
// The value, or nullopt when it was cancelled.
template <typename T>
Task<std::optional<T>> SuppressCancellation(Task<T> task) {
    std::optional<T> out;
    try {
        out.emplace(co_await std::move(task));
    } catch (const OperationCanceled&) {
    }
    co_return out;
}

template <typename T>
    Task<bool> Task<T>::SuppressCancellation() && requires std::is_void_v<T> {
    return ::eng::SuppressCancellation(std::move(*this));
}

template <typename T>
    Task<std::optional<T>> Task<T>::SuppressCancellation() && requires(!std::is_void_v<T>) {
    return ::eng::SuppressCancellation<T>(std::move(*this));
}

namespace detail {
struct JoinState {
    std::size_t remaining = 0;
    int winner = -1;
    bool any = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void Wake() {
        if (auto w = std::exchange(waiter, nullptr))
            w.resume();
    }
};

struct JoinAwaiter {
    std::shared_ptr<JoinState> state;
    bool await_ready() const { return state->any ? state->winner >= 0 : state->remaining == 0; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept {}
    explicit JoinAwaiter(std::shared_ptr<JoinState> s) : state(std::move(s)) {}
    JoinAwaiter(JoinAwaiter&&) noexcept = default;
    ~JoinAwaiter() {
        if (state)
            state->waiter = nullptr;
    }
};

Task<> AllRunner(Task<> task, std::shared_ptr<JoinState> state);
Task<> AnyRunner(Task<> task, int index, std::shared_ptr<JoinState> state);

template <typename T>
Task<> AllValueRunner(Task<T> task, std::shared_ptr<JoinState> state,
                      std::shared_ptr<std::vector<std::optional<T>>> values, std::size_t index) {
    try {
        (*values)[index].emplace(co_await std::move(task));
    } catch (...) {
        if (!state->error)
            state->error = std::current_exception();
    }
    if (--state->remaining == 0)
        state->Wake();
}
}  // namespace detail

// Starts every task; ends when all ended, rethrowing the first failure.
Task<> WhenAll(std::vector<Task<>> tasks);
template <typename... Ts>
requires(std::is_same_v<Ts, Task<>>&&...) Task<> WhenAll(Ts&&... tasks) {
    std::vector<Task<>> list;
    (list.push_back(std::move(tasks)), ...);
    return WhenAll(std::move(list));
}
template <typename T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    auto state = std::make_shared<detail::JoinState>();
    state->remaining = tasks.size();
    auto values = std::make_shared<std::vector<std::optional<T>>>(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i)
        detail::AllValueRunner<T>(std::move(tasks[i]), state, values, i).Forget();
    co_await detail::JoinAwaiter(state);
    if (state->error)
        std::rethrow_exception(state->error);
    std::vector<T> out;
    out.reserve(values->size());
    for (auto& v : *values)
        out.push_back(std::move(*v));
    co_return out;
}

// Starts every task; ends with the index of the first to end (rethrowing its failure). The
// others run on; a later failure among them is logged as unobserved.
Task<int> WhenAny(std::vector<Task<>> tasks);
template <typename... Ts>
requires(std::is_same_v<Ts, Task<>>&&...) Task<int> WhenAny(Ts&&... tasks) {
    std::vector<Task<>> list;
    (list.push_back(std::move(tasks)), ...);
    return WhenAny(std::move(list));
}

// A task completed by hand. The first TrySet* wins; the waiting tasks resume inside that call.
template <typename T = void>
class CompletionSource {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct State {
        bool done = false;
        bool canceled = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::shared_ptr<detail::WaitNode>> waiters;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        std::shared_ptr<detail::WaitNode> node = std::make_shared<detail::WaitNode>();
        bool await_ready() const { return state->done; }
        void await_suspend(std::coroutine_handle<> h) {
            node->handle = h;
            state->waiters.push_back(node);
        }
        T await_resume() const {
            if (state->error)
                std::rethrow_exception(state->error);
            if (state->canceled)
                throw OperationCanceled();
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
        explicit Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
        Awaiter(Awaiter&&) noexcept = default;
        ~Awaiter() {
            if (node)
                node->handle = nullptr;
        }
    };

    static Task<T> Await(std::shared_ptr<State> state) {
        if constexpr (std::is_void_v<T>) {
            co_await Awaiter(std::move(state));
        } else {
            co_return co_await Awaiter(std::move(state));
        }
    }

    bool Finish() {
        if (state_->done)
            return false;
        state_->done = true;
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto& node : waiters)
            if (auto h = std::exchange(node->handle, nullptr))
                h.resume();
        return true;
    }

public:
    CompletionSource() : state_(std::make_shared<State>()) {}

    // Each call gives a new task over the same completion.
    Task<T> GetTask() const { return Await(state_); }
    bool IsCompleted() const { return state_->done; }

    template <typename U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        if (state_->done)
            return false;
        state_->value.emplace(std::move(value));
        return Finish();
    }
    bool TrySetResult() requires std::is_void_v<T> {
        if (state_->done)
            return false;
        state_->value.emplace(true);
        return Finish();
    }
    bool TrySetException(std::exception_ptr error) {
        if (state_->done || !error)
            return false;
        state_->error = std::move(error);
        return Finish();
    }
    bool TrySetCanceled() {
        if (state_->done)
            return false;
        state_->canceled = true;
        return Finish();
    }

private:
    std::shared_ptr<State> state_;
};

// Work for the main thread from any thread, run at the start of the next frame.
class MainThread {
public:
    static void Post(std::function<void()> fn);
    static bool IsCurrent();
};

}  // namespace eng
