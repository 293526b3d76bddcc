/*
 * Queues small payloads in a dispatcher and records which subscriber saw which one once Dispatch
 * is called. EnqueueMessage stores a payload without calling anyone; Dispatch then works through
 * the queue from the front and hands each payload to the subscribers in turn. Subscribers are
 * lambdas that append to local vectors, so order and gaps can be compared exactly. The later cases
 * disturb that loop from inside, by throwing or by changing the subscriptions.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/SafeMsgDispatcher.h"

namespace {

using namespace Quillory::Proto;
using Payload = SafeMsgDispatcher::Payload;

TEST(SafeMsgDispatcher, DeliversPayloadsInOrderToSubscribersInSubscriptionOrder) {
    SafeMsgDispatcher dispatcher;
    std::vector<std::string> calls;
    dispatcher.Subscribe([&](const Payload& p) { calls.push_back("a" + std::to_string(p[0])); });
    dispatcher.Subscribe([&](const Payload& p) { calls.push_back("b" + std::to_string(p[0])); });
    for (std::uint8_t i = 1; i <= 3; ++i) {
        dispatcher.EnqueueMessage(Payload{i});
    }
    dispatcher.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2", "a3", "b3"}));
    EXPECT_EQ(dispatcher.QueuedCount(), 0u);
}

TEST(SafeMsgDispatcher, WithoutSubscribersDispatchDrainsAndEmptyPayloadsAreNotQueued) {
    SafeMsgDispatcher dispatcher;
    dispatcher.EnqueueMessage(Payload{});
    EXPECT_EQ(dispatcher.QueuedCount(), 0u);
    dispatcher.EnqueueMessage(Payload{1});
    dispatcher.EnqueueMessage(Payload{2});
    dispatcher.Dispatch();
    EXPECT_EQ(dispatcher.QueuedCount(), 0u);

    int calls = 0;
    dispatcher.Subscribe([&](const Payload&) { ++calls; });
    // The late subscriber sees nothing, because payloads drained while nobody listened are
    // discarded and not held back for it.
    dispatcher.Dispatch();
    EXPECT_EQ(calls, 0);
}

TEST(SafeMsgDispatcher, AThrowingSubscriberEndsDispatchAndTheRestStayQueued) {
    SafeMsgDispatcher dispatcher;
    std::vector<int> first, after;
    dispatcher.Subscribe([&](const Payload& p) {
        first.push_back(p[0]);
        if (p[0] == 2) {
            throw std::runtime_error("bad payload");
        }
    });
    dispatcher.Subscribe([&](const Payload& p) { after.push_back(p[0]); });
    for (std::uint8_t i = 1; i <= 4; ++i) {
        dispatcher.EnqueueMessage(Payload{i});
    }
    // Payload 2 leaves the queue before its subscribers run, so the throw loses it for the second
    // subscriber. Payloads 3 and 4 stay, and the next Dispatch resumes with 3 without repeating 2.
    EXPECT_THROW(dispatcher.Dispatch(), std::runtime_error);
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(after, (std::vector<int>{1}));
    EXPECT_EQ(dispatcher.QueuedCount(), 2u);

    dispatcher.Dispatch();
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(after, (std::vector<int>{1, 3, 4}));
}

TEST(SafeMsgDispatcher, SubscriptionChangesDuringDispatchApplyFromTheNextPayload) {
    SafeMsgDispatcher dispatcher;
    std::vector<std::string> calls;
    SafeMsgDispatcher::SubscriptionId late = 0;
    SafeMsgDispatcher::SubscriptionId self = 0;
    // The lambda captures self by reference because the id exists only after Subscribe returns,
    // and it is read later, during Dispatch.
    self = dispatcher.Subscribe([&](const Payload& p) {
        calls.push_back("first" + std::to_string(p[0]));
        if (p[0] == 1) {
            late = dispatcher.Subscribe(
                [&](const Payload& q) { calls.push_back("late" + std::to_string(q[0])); });
        }
        if (p[0] == 2) {
            EXPECT_TRUE(dispatcher.Unsubscribe(self));
        }
    });
    for (std::uint8_t i = 1; i <= 3; ++i) {
        dispatcher.EnqueueMessage(Payload{i});
    }
    dispatcher.Dispatch();
    // Payload 1 adds "late", which joins from payload 2. Removing "first" during payload 2 does
    // not stop "late" from getting it, and payload 3 reaches "late" alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "first2", "late2", "late3"}));
    EXPECT_TRUE(dispatcher.Unsubscribe(late));
    EXPECT_FALSE(dispatcher.Unsubscribe(late));
    EXPECT_EQ(dispatcher.SubscriberCount(), 0u);
}

}  // namespace
