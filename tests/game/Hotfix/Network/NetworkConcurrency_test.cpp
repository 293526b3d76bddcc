// Run under the thread sanitizer as well: these tests exist to give it races to find.
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/NetworkErrors.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "Hotfix/Network/SafeMsgDispatcher.h"
#include "Hotfix/Network/SafeRingBuffer.h"
#include "NetTestKeys.h"
#include "engine/crypto/base64.h"

namespace {

using namespace Quillory::Proto;
using Security = FastProtobufSecurity;
using Bytes = std::vector<std::uint8_t>;

// Token and key must change as one unit: a signer that put one token in the header but signed with
// another's key would produce a signature the receiver cannot check.
TEST(NetworkConcurrency, SignersOnManyThreadsNeverSeeATokenTornFromItsKey) {
    nettest::ResetSigner();
    const std::vector<std::string> tokens = {nettest::kSessionToken,
                                             eng::Base64::Encode(Bytes(32, 0x5a)),
                                             eng::Base64::Encode(Bytes(17, 0x33))};
    // Set before the threads start; without a session key the first signers would fall back to the
    // pre-shared key and an empty token, and the check below would fail.
    Security::SetAuthToken(tokens[0]);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};

    std::thread tokenStore([&] {
        for (std::size_t i = 0; !done.load(); ++i) {
            Security::SetAuthToken(tokens[i % tokens.size()]);
        }
    });
    std::vector<std::thread> signers;
    for (int t = 0; t < 8; ++t) {
        signers.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                LoginReq req;
                req.set_username("user" + std::to_string(t));
                req.set_password(std::to_string(i));
                const bool loggedIn = (i % 2) == 0;
                Security::Sign(req, loggedIn);
                if (!loggedIn) {
                    // Verify can be used here because the pre-shared key stays the same
                    // throughout. For session signatures the stored token may have changed again
                    // since signing, so those are recomputed below.
                    failures += Security::Verify(req, false) ? 0 : 1;
                    continue;
                }
                // The header's token must be the one whose key signed.
                LoginReq blank(req);
                blank.mutable_header()->clear_signature();
                // The signature is an HMAC over the message with the signature field cleared and
                // the token still in place, so the same bytes are rebuilt on a copy.
                const Bytes bytes = EncodeMessage(blank);
                // The key comes from the message's own token and not from the signer's current
                // state, which another thread keeps changing.
                const Bytes key = eng::Base64::Decode(req.header().token());
                const auto mac = Security::ComputeHmac(key, bytes.data(), bytes.size());
                failures += eng::Base64::Encode(mac) == req.header().signature() ? 0 : 1;
            }
        });
    }
    for (auto& s : signers) {
        s.join();
    }
    // Set only after the signers have finished, so the token keeps changing for as long as any of
    // them runs.
    done = true;
    tokenStore.join();
    EXPECT_EQ(failures.load(), 0);
    nettest::ResetSigner();
}

TEST(NetworkConcurrency, FramesWrittenInRandomChunksArriveIntactAndInOrder) {
    for (bool autoGrow : {true, false}) {
        SCOPED_TRACE(autoGrow);
        // The largest frame is 4 + 40 = 44 bytes, so each one fits into 64 even when the buffer
        // may not grow.
        SafeRingBuffer buffer(64, autoGrow);
        constexpr int kFrames = 3000;
        // Fixed seeds give both rounds the same frames and chunk sequence; only the thread timing
        // varies.
        std::mt19937 rng(1234);
        std::vector<Bytes> payloads;
        Bytes stream;
        for (int i = 0; i < kFrames; ++i) {
            Bytes payload(1 + rng() % 40);
            for (auto& b : payload) {
                b = static_cast<std::uint8_t>(rng());
            }
            const auto n = static_cast<std::uint32_t>(payload.size());
            // Four-byte big-endian length before each payload, for example 00 00 00 28 for 40
            // bytes.
            stream.insert(stream.end(),
                          {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
            stream.insert(stream.end(), payload.begin(), payload.end());
            payloads.push_back(std::move(payload));
        }

        std::thread writer([&] {
            std::mt19937 chunks(99);
            std::size_t at = 0;
            while (at < stream.size()) {
                // The size is drawn anew on each attempt, also after a refused write, and the
                // fixed buffer depends on that. With 43 bytes of an unfinished frame waiting, a
                // 30-byte chunk does not fit into 64 and the reader cannot free space; only a
                // smaller draw gets the frame completed.
                const int count =
                    static_cast<int>(std::min<std::size_t>(1 + chunks() % 30, stream.size() - at));
                try {
                    buffer.Write(stream.data(), stream.size(), static_cast<int>(at), count);
                    // Moves on only after Write has returned, so a refused chunk is offered again
                    // from the same offset. This relies on a refused write storing nothing.
                    at += static_cast<std::size_t>(count);
                } catch (const InvalidOperationError&) {
                    std::this_thread::yield();  // full: the reader makes room
                }
            }
        });
        std::size_t received = 0;
        bool intact = true;
        while (received < payloads.size()) {
            std::optional<Bytes> payload;
            if (buffer.TryReadMessage(payload)) {
                intact = intact && payload == payloads[received];
                ++received;
            } else {
                std::this_thread::yield();
            }
        }
        writer.join();
        EXPECT_TRUE(intact);
        EXPECT_EQ(buffer.UnreadSize(), 0);
    }
}

TEST(NetworkConcurrency, EnqueueingDispatchingAndResubscribingTogetherLoseNothing) {
    SafeMsgDispatcher dispatcher;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 5000;
    // These three need no lock: the callback runs on the thread that calls Dispatch, which is the
    // consumer alone, and the test reads them after joining it.
    std::vector<int> next(kProducers, 0);
    bool ordered = true;
    int received = 0;
    dispatcher.Subscribe([&](const SafeMsgDispatcher::Payload& p) {
        const int producer = p[0];
        // Two bytes are enough for the highest number, 4999, sent as 13 87.
        const int seq = (p[1] << 8) | p[2];
        // Order is checked per producer; how the producers interleave is left open.
        ordered = ordered && seq == next[static_cast<std::size_t>(producer)];
        next[static_cast<std::size_t>(producer)] = seq + 1;
        ++received;
    });

    std::atomic<int> producersLeft{kProducers};
    std::atomic<bool> stop{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < kProducers; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerProducer; ++i) {
                dispatcher.EnqueueMessage({static_cast<std::uint8_t>(t),
                                           static_cast<std::uint8_t>(i >> 8),
                                           static_cast<std::uint8_t>(i)});
            }
            // Counted down after the last enqueue, so once the consumer reads zero, everything has
            // been queued.
            --producersLeft;
        });
    }
    std::atomic<int> churned{0};
    std::thread churn([&] {
        while (!stop.load()) {
            // Adds and removes a second subscriber while messages are being dispatched. How many
            // it receives depends on timing, so that count is not checked.
            const auto id = dispatcher.Subscribe([&](const SafeMsgDispatcher::Payload&) {
                churned.fetch_add(1, std::memory_order_relaxed);
            });
            dispatcher.Unsubscribe(id);
        }
    });
    std::thread consumer([&] {
        // The order of the two tests matters: asking for the queue size first could see an empty
        // queue just before a producer adds its last message.
        while (producersLeft.load() > 0 || dispatcher.QueuedCount() > 0) {
            dispatcher.Dispatch();
        }
    });
    for (auto& p : producers) {
        p.join();
    }
    consumer.join();
    // Stopped after the consumer, so subscriptions keep changing during the whole dispatch.
    stop = true;
    churn.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, kProducers * kPerProducer);
    EXPECT_EQ(dispatcher.SubscriberCount(), 1u);
}

}  // namespace
