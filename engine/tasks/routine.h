#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

class Component;

// What a routine waits for. Routines resume in the routines phase of the frame, except the
// fixed-step wait (after the fixed-step hooks) and the end-of-frame wait.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Routine, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::uint64_t routine = 0;
    std::function<bool()> until;
};

// Handle to a started routine; empty when the start was refused.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // True while the routine has not ended or been stopped.
    bool IsRunning() const;
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    std::uint64_t id_ = 0;
};

namespace routine {
// Waits: `co_await routine::Seconds(1.5);`, `co_await someHandle;` (another routine's end).
inline RoutineWait NextFrame() {
    return {RoutineWait::Kind::NextFrame, 0.0, 0, {}};
}
// Scaled seconds (stops while the time scale is 0).
inline RoutineWait Seconds(double s) {
    return {RoutineWait::Kind::Seconds, s, 0, {}};
}
inline RoutineWait RealSeconds(double s) {
    return {RoutineWait::Kind::RealSeconds, s, 0, {}};
}
inline RoutineWait EndOfFrame() {
    return {RoutineWait::Kind::EndOfFrame, 0.0, 0, {}};
}
inline RoutineWait NextFixedStep() {
    return {RoutineWait::Kind::FixedStep, 0.0, 0, {}};
}
// Polled each frame in the routines phase (asynchronous operations use this).
inline RoutineWait Until(std::function<bool()> done) {
    return {RoutineWait::Kind::Until, 0.0, 0, std::move(done)};
}
}  // namespace routine

// A coroutine hosted by a component (Component::StartRoutine). Stopping it, destroying its host
// or deactivating the host's object ends it silently, destroying its locals.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(RoutineWait w) {
            wait = std::move(w);
            return {};
        }
        std::suspend_always await_transform(RoutineHandle other) {
            wait = {RoutineWait::Kind::Routine, 0.0, other.Id(), {}};
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace eng
