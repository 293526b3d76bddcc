/*
 * Queues payloads and hands them to subscribers, with a separate lock for each half. The
 * subscriber list is never edited in place: changes copy it, alter the copy and install it if no
 * other change came first. Dispatch can therefore walk a snapshot and run handlers with neither
 * lock held, which lets a handler subscribe, unsubscribe or enqueue.
 */
#include "Hotfix/Network/SafeMsgDispatcher.h"

namespace Quillory::Proto {

SafeMsgDispatcher::SubscriptionId SafeMsgDispatcher::Subscribe(Handler handler) {
    // Relaxed order is enough because the id only has to be unique; the list itself is published
    // under its lock.
    const SubscriptionId id = nextId_.fetch_add(1, std::memory_order_relaxed);
    auto shared = std::make_shared<const Handler>(std::move(handler));
    auto current = LoadSubscribers();
    for (;;) {
        auto next = std::make_shared<SubscriberList>(*current);
        next->push_back({id, shared});
        // On failure current now holds the newer list, so the next pass appends to that and keeps
        // the other thread's change.
        if (CompareExchangeSubscribers(current, std::shared_ptr<const SubscriberList>(next))) {
            return id;
        }
    }
}

bool SafeMsgDispatcher::Unsubscribe(SubscriptionId id) {
    auto current = LoadSubscribers();
    for (;;) {
        auto next = std::make_shared<SubscriberList>();
        bool found = false;
        for (const auto& subscriber : *current) {
            if (subscriber.id == id) {
                found = true;
            } else {
                next->push_back(subscriber);
            }
        }
        if (!found) {
            return false;
        }
        if (CompareExchangeSubscribers(current, std::shared_ptr<const SubscriberList>(next))) {
            return true;
        }
    }
}

std::shared_ptr<const SafeMsgDispatcher::SubscriberList> SafeMsgDispatcher::LoadSubscribers()
    const {
    std::lock_guard guard(subscribersLock_);
    return subscribers_;
}

bool SafeMsgDispatcher::CompareExchangeSubscribers(std::shared_ptr<const SubscriberList>& expected,
                                                   std::shared_ptr<const SubscriberList> next) {
    std::lock_guard guard(subscribersLock_);
    // Comparing pointers is enough: expected keeps the old list alive, so a new list cannot reuse
    // its address.
    if (subscribers_ != expected) {
        expected = subscribers_;
        return false;
    }
    subscribers_.swap(next);
    return true;
}

std::size_t SafeMsgDispatcher::SubscriberCount() const {
    return LoadSubscribers()->size();
}

void SafeMsgDispatcher::EnqueueMessage(Payload msgData) {
    if (msgData.empty()) {
        return;
    }
    std::lock_guard guard(queueLock_);
    queue_.push_back(std::move(msgData));
}

bool SafeMsgDispatcher::TryTake(Payload& out) {
    std::lock_guard guard(queueLock_);
    if (queue_.empty()) {
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void SafeMsgDispatcher::Dispatch() {
    Payload payload;
    // The payload leaves the queue before delivery, so if a handler throws, the later subscribers
    // miss it and it is not retried.
    while (TryTake(payload)) {
        // Loaded anew for each payload. The snapshot keeps its handlers alive, so one unsubscribed
        // midway can still receive the current payload.
        const auto subscribers = LoadSubscribers();
        for (const auto& subscriber : *subscribers) {
            (*subscriber.handler)(payload);
        }
    }
}

std::size_t SafeMsgDispatcher::QueuedCount() const {
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

}  // namespace Quillory::Proto
