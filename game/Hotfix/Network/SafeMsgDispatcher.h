#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillory::Proto {

// A queue of frame payloads: filled from any thread, delivered on the thread that calls
// Dispatch to the OnMessage subscribers in subscription order.
class SafeMsgDispatcher {
public:
    using Payload = std::vector<std::uint8_t>;
    using Handler = std::function<void(const Payload&)>;
    using SubscriptionId = std::uint64_t;

    // OnMessage: subscribing replaces the immutable subscriber list by compare-and-swap, so
    // concurrent changes are never lost. A change made during Dispatch applies from the next
    // payload.
    SubscriptionId Subscribe(Handler handler);
    // False when the id is not subscribed.
    bool Unsubscribe(SubscriptionId id);
    std::size_t SubscriberCount() const;

    // Empty payloads are ignored.
    void EnqueueMessage(Payload msgData);

    // Delivers queued payloads until the queue is empty; a payload with no subscriber is
    // dropped. A subscriber's exception ends Dispatch; the payloads not yet taken stay queued.
    void Dispatch();

    std::size_t QueuedCount() const;

private:
    struct Subscriber {
        SubscriptionId id;
        std::shared_ptr<const Handler> handler;
    };
    using SubscriberList = std::vector<Subscriber>;

    bool TryTake(Payload& out);
    std::shared_ptr<const SubscriberList> LoadSubscribers() const;
    // Installs next when the list is still expected; otherwise loads the current one into
    // expected and returns false.
    bool CompareExchangeSubscribers(std::shared_ptr<const SubscriberList>& expected,
                                    std::shared_ptr<const SubscriberList> next);

    // The list pointer sits behind a tiny lock of its own: the standard library's atomic
    // shared_ptr is lock-based too, and this form is one the thread sanitizer understands.
    mutable std::mutex subscribersLock_;
    std::shared_ptr<const SubscriberList> subscribers_ = std::make_shared<const SubscriberList>();
    std::atomic<SubscriptionId> nextId_{1};
    mutable std::mutex queueLock_;
    std::deque<Payload> queue_;
};

}  // namespace Quillory::Proto
