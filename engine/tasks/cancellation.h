#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace eng {

namespace detail {
struct CancelState;
}

class CancellationToken;

// Unregisters its callback when dropped (or on Dispose).
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    void Dispose();

private:
    std::weak_ptr<detail::CancelState> state_;
    std::uint64_t id_ = 0;
};

// A view on a source's cancellation. The default token (None) is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return state_ != nullptr; }
    // Throws OperationCanceled when cancellation was requested.
    void ThrowIfCancellationRequested() const;
    // Runs fn once on cancellation (at once when already cancelled), on the cancelling thread.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> fn) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) {
        return a.state_ == b.state_;
    }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state)
        : state_(std::move(state)) {}
    std::shared_ptr<detail::CancelState> state_;
};

// The owner side of a cancellation. Copies share one state, like a reference. Thread-safe.
class CancellationSource {
public:
    CancellationSource();

    // A source cancelled when it or any of the given tokens is cancelled.
    static CancellationSource CreateLinked(std::initializer_list<CancellationToken> tokens);
    static CancellationSource CreateLinked(const std::vector<CancellationToken>& tokens);

    // Throws ObjectDisposedError after Dispose.
    void Cancel();
    // Drops the links to parent tokens and the callbacks; the cancelled state stays readable.
    void Dispose();
    bool IsCancellationRequested() const;
    bool IsDisposed() const;
    // Throws ObjectDisposedError after Dispose.
    CancellationToken Token() const;

    friend bool operator==(const CancellationSource& a, const CancellationSource& b) {
        return a.state_ == b.state_;
    }

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace eng
