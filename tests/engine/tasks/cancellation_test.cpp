/*
 * Checks how a cancellation source, its tokens and its callbacks behave without a running engine.
 * A source hands out tokens; cancelling it flips their state and runs the registered callbacks
 * inside the Cancel call. Linked sources pass cancellation from parent to child until they are
 * disposed.
 */
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/tasks/cancellation.h"

namespace {

TEST(Cancellation, RegisteredCallbacksRunOnceAndDroppedOnesNever) {
    eng::CancellationSource source;
    auto token = source.Token();
    int kept = 0;
    int dropped = 0;
    // The registration object keeps the callback alive: the one in the inner block is destroyed
    // before Cancel, so its callback is gone by then.
    auto keep = token.Register([&] { ++kept; });
    {
        auto gone = token.Register([&] { ++dropped; });
    }
    EXPECT_FALSE(token.IsCancellationRequested());
    source.Cancel();
    // The second call must change nothing, which is why kept stays at 1.
    source.Cancel();
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_THROW(token.ThrowIfCancellationRequested(), eng::OperationCanceled);
    int late = 0;
    auto after = token.Register([&] { ++late; });
    EXPECT_EQ(late, 1) << "registering on a cancelled token runs at once";
}

TEST(Cancellation, TheNoneTokenIsNeverCancelled) {
    auto none = eng::CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
}

TEST(Cancellation, ALinkedSourceFollowsAnyOfItsTokens) {
    struct Case {
        int cancelIndex;  // which parent to cancel; -1 the linked source itself
    };
    for (Case c : {Case{0}, Case{1}, Case{-1}}) {
        eng::CancellationSource a;
        eng::CancellationSource b;
        auto linked = eng::CancellationSource::CreateLinked({a.Token(), b.Token()});
        if (c.cancelIndex == 0)
            a.Cancel();
        if (c.cancelIndex == 1)
            b.Cancel();
        if (c.cancelIndex == -1)
            linked.Cancel();
        EXPECT_TRUE(linked.IsCancellationRequested()) << c.cancelIndex;
        EXPECT_EQ(a.IsCancellationRequested(), c.cancelIndex == 0) << "links run one way";
    }
    eng::CancellationSource cancelled;
    cancelled.Cancel();
    // Linking to a token that is already cancelled takes effect during creation, with no later
    // event needed.
    EXPECT_TRUE(
        eng::CancellationSource::CreateLinked({cancelled.Token()}).IsCancellationRequested());
}

TEST(Cancellation, ADisposedSourceRefusesUseAndDropsItsLinks) {
    eng::CancellationSource parent;
    auto linked = eng::CancellationSource::CreateLinked({parent.Token()});
    // Disposing cuts the link, so the parent's later Cancel doesn't reach this source. Cancel and
    // Token throw from here on, while the state queries still answer.
    linked.Dispose();
    EXPECT_TRUE(linked.IsDisposed());
    EXPECT_THROW(linked.Cancel(), eng::ObjectDisposedError);
    EXPECT_THROW((void)linked.Token(), eng::ObjectDisposedError);
    parent.Cancel();
    EXPECT_FALSE(linked.IsCancellationRequested());
}

}  // namespace
