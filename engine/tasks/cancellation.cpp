/*
 * Cooperative cancellation built on one CancelState, which a source and its tokens share through
 * shared_ptr while registrations hold it weakly. Register stores a callback under the state's
 * mutex; Cancel sets the flag under the same mutex, takes the callbacks out and runs them after
 * unlocking, on the cancelling thread. A linked source registers a callback with its parent tokens
 * and keeps the registrations, so disposing it detaches it from them.
 */
#include "engine/tasks/cancellation.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/core/errors.h"

namespace eng {

namespace detail {
struct CancelState {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> disposed{false};
    std::mutex mutex;
    // Starts at 1 because id 0 marks a registration that holds nothing.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::vector<CancellationRegistration> links;  // on parent tokens

    void Cancel() {
        std::map<std::uint64_t, std::function<void()>> run;
        {
            std::lock_guard lock(mutex);
            // Setting the flag under the mutex leaves no gap for Register: a callback is either in
            // the map before the swap or sees the flag and runs itself.
            if (cancelled.exchange(true))
                return;
            run.swap(callbacks);
        }
        // Runs unlocked, in registration order since the map sorts by id, so a callback may
        // register or dispose on this state without deadlock.
        for (auto& [id, fn] : run)
            fn();
    }
};
}  // namespace detail

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
    other.id_ = 0;
}

CancellationRegistration& CancellationRegistration::operator=(
    CancellationRegistration&& other) noexcept {
    if (this != &other) {
        Dispose();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void CancellationRegistration::Dispose() {
    if (id_ == 0)
        return;
    if (auto state = state_.lock()) {
        std::lock_guard lock(state->mutex);
        state->callbacks.erase(id_);
    }
    id_ = 0;
    state_.reset();
}

bool CancellationToken::IsCancellationRequested() const {
    return state_ && state_->cancelled.load();
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested())
        throw OperationCanceled();
}

CancellationRegistration CancellationToken::Register(std::function<void()> fn) const {
    if (!state_ || !fn)
        return {};
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            auto id = state_->nextId++;
            state_->callbacks.emplace(id, std::move(fn));
            return CancellationRegistration(state_, id);
        }
    }
    // Already cancelled: fn runs on the caller's thread once the lock is released, and the empty
    // registration has nothing to undo.
    fn();
    return {};
}

CancellationSource::CancellationSource() : state_(std::make_shared<detail::CancelState>()) {}

CancellationSource CancellationSource::CreateLinked(
    std::initializer_list<CancellationToken> tokens) {
    return CreateLinked(std::vector<CancellationToken>(tokens));
}

CancellationSource CancellationSource::CreateLinked(const std::vector<CancellationToken>& tokens) {
    CancellationSource source;
    std::weak_ptr<detail::CancelState> weak = source.state_;
    for (const auto& token : tokens) {
        auto reg = token.Register([weak] {
            if (auto s = weak.lock())
                s->Cancel();
        });
        // Locks only after Register has returned: with a parent already cancelled, the lambda runs
        // inside Register and Cancel takes this same mutex.
        std::lock_guard lock(source.state_->mutex);
        source.state_->links.push_back(std::move(reg));
    }
    return source;
}

void CancellationSource::Cancel() {
    if (state_->disposed.load())
        throw ObjectDisposedError("CancellationSource was disposed.");
    state_->Cancel();
}

void CancellationSource::Dispose() {
    std::vector<CancellationRegistration> links;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed.exchange(true))
            return;
        links.swap(state_->links);
        state_->callbacks.clear();
    }
    // Each registration locks its parent's mutex to unregister, so they are dropped once this
    // state's own mutex is released.
    links.clear();
}

bool CancellationSource::IsCancellationRequested() const {
    return state_->cancelled.load();
}

bool CancellationSource::IsDisposed() const {
    return state_->disposed.load();
}

CancellationToken CancellationSource::Token() const {
    if (state_->disposed.load())
        throw ObjectDisposedError("CancellationSource was disposed.");
    return CancellationToken(state_);
}

}  // namespace eng
