/*
 * Exercises a byte ring buffer that takes raw writes and gives back either plain byte runs or
 * complete length-prefixed messages. Write appends and may enlarge the storage when growth is
 * switched on; Read and TryReadMessage consume from the front, and leave the bytes alone when too
 * few have arrived. One slot stays unused, so a capacity of N holds N - 1 bytes, and many of the
 * numbers below sit on that edge. Helper functions build the frames and compare capacity, unread
 * and free sizes together.
 */
#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/NetworkErrors.h"
#include "Hotfix/Network/SafeRingBuffer.h"
#include "NetTestBytes.h"

namespace {

using namespace Quillory::Proto;
using Bytes = std::vector<std::uint8_t>;

// Consecutive values make a lost, repeated or swapped byte visible. They wrap from 255 to 0, so n
// may exceed 256.
Bytes Sequence(std::size_t n, std::uint8_t start = 0) {
    Bytes out(n);
    std::iota(out.begin(), out.end(), start);
    return out;
}

// A frame is a four-byte length, highest byte first, followed by the payload. The length excludes
// the prefix itself: 20 payload bytes give 0, 0, 0, 20 and a frame of 24 bytes.
Bytes Frame(const Bytes& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    Bytes out = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                 static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Builds a prefix without a payload, so lengths that Frame cannot produce can be tried. The cast
// to unsigned keeps the bit pattern, so -1 becomes four bytes of 255.
Bytes Prefix(std::int32_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

// The extra 1 is the slot that stays empty. Without it, equal read and write positions could mean
// either empty or full.
void ExpectSizes(const SafeRingBuffer& buffer, int capacity, int unread) {
    EXPECT_EQ(buffer.Capacity(), capacity);
    EXPECT_EQ(buffer.UnreadSize(), unread);
    EXPECT_EQ(buffer.FreeSize(), capacity - unread - 1);
}

TEST(SafeRingBuffer, ANewBufferHoldsOneByteLessThanItsCapacity) {
    SafeRingBuffer buffer(8192, false);
    ExpectSizes(buffer, 8192, 0);
    EXPECT_EQ(buffer.Write(Bytes(8191, 1)), 8191);
    ExpectSizes(buffer, 8192, 8191);
    EXPECT_THROW(buffer.Write(Bytes(1, 1)), InvalidOperationError);
    ExpectSizes(buffer, 8192, 8191);
}

TEST(SafeRingBuffer, AWriteThatDoesNotFitGrowsOrFails) {
    SafeRingBuffer growing(8192, true);
    // 8192 bytes need 8193 slots, so even a write exactly as large as the capacity makes the
    // buffer double.
    growing.Write(Sequence(8192));
    ExpectSizes(growing, 16384, 8192);
    EXPECT_EQ(growing.Read(8192), Sequence(8192));

    SafeRingBuffer fixed(8192, false);
    fixed.Write(Bytes(10, 7));
    try {
        fixed.Write(Sequence(8192));
        ADD_FAILURE() << "wrote";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Not enough free space");
    }
    // A refused write stores no part of its data, so the ten earlier bytes are still the whole
    // content.
    ExpectSizes(fixed, 8192, 10);
    EXPECT_EQ(fixed.Read(10), Bytes(10, 7));
}

TEST(SafeRingBuffer, GrowingRebasesWrappedBytesInOrder) {
    SafeRingBuffer buffer(8192, true);
    // Move the read position on so that the 8000 unread bytes wrap the end.
    buffer.Write(Bytes(5000, 0));
    ASSERT_TRUE(buffer.Read(5000));
    const Bytes first = Sequence(8000, 3);
    // Starting at position 5000, 3192 bytes fit before the end and the other 4808 continue at the
    // front.
    buffer.Write(first);
    ExpectSizes(buffer, 8192, 8000);
    const Bytes second = Sequence(500, 101);
    // Only 191 bytes are free here (8192 - 8000 - 1), so 500 more force growth while the content
    // is split in two. The copy must join both parts in reading order.
    buffer.Write(second);
    ExpectSizes(buffer, 16384, 8500);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(buffer.Read(8500), expected);
    // Growth is kept, even through Clear.
    buffer.Clear();
    ExpectSizes(buffer, 16384, 0);
}

TEST(SafeRingBuffer, GrowthDoublesOrAddsTheCountAndStopsAtIntMax) {
    struct Case {
        int capacity, unread, count;
        std::optional<int> grown;
    };
    // The new capacity is the larger of double the old one and old plus count, capped at INT_MAX.
    // For 16 with 10 more, 32 beats 26; for 16 with 100 more, 116 beats 32. There is no result
    // when unread + count + 1 cannot fit in an int, so that sum and the doubling must not be
    // computed in a plain int.
    const std::vector<Case> cases = {
        {8192, 8000, 500, 16384},
        {8192, 0, 8192, 16384},
        {16, 0, 100, 116},  // c + count beats doubling
        {16, 15, 10, 32},
        {1, 0, 1, 2},
        {1 << 30, (1 << 30) - 1, 1, INT_MAX},
        {1 << 30, 0, INT_MAX - 1, INT_MAX},
        {1 << 30, 0, INT_MAX, std::nullopt},  // unread + count + 1 > INT_MAX
        {INT_MAX, INT_MAX - 2, 1, INT_MAX},
        {INT_MAX, INT_MAX - 1, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.unread << " " << c.count);
        EXPECT_EQ(SafeRingBuffer::GrownCapacity(c.capacity, c.unread, c.count), c.grown);
    }
}

TEST(SafeRingBuffer, AFrameAppearsOnlyAfterItsLastByte) {
    SafeRingBuffer buffer(64, false);
    const Bytes frame = Frame(Sequence(20, 50));
    std::optional<Bytes> payload;
    // The 24-byte frame arrives in three pieces: half the prefix, then the rest of it with 8
    // payload bytes, then the last 12. An incomplete attempt consumes nothing, which is why 12
    // bytes are still unread after the second piece.
    buffer.Write(frame.data(), frame.size(), 0, 2);
    EXPECT_FALSE(buffer.TryReadMessage(payload));
    EXPECT_FALSE(payload);
    buffer.Write(frame.data(), frame.size(), 2, 10);
    EXPECT_FALSE(buffer.TryReadMessage(payload));
    EXPECT_EQ(buffer.UnreadSize(), 12);
    buffer.Write(frame.data(), frame.size(), 12, static_cast<int>(frame.size()) - 12);
    ASSERT_TRUE(buffer.TryReadMessage(payload));
    EXPECT_EQ(payload, Sequence(20, 50));
    EXPECT_EQ(buffer.UnreadSize(), 0);
    EXPECT_FALSE(buffer.TryReadMessage(payload));
}

TEST(SafeRingBuffer, LengthPrefixesOutsideTheLimitsAreRefusedUntilCleared) {
    for (std::int32_t length : {0, -1, 65536, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(length);
        SafeRingBuffer buffer(64, true);
        buffer.Write(Prefix(length));
        buffer.Write(Bytes(3, 9));
        // Filled beforehand to show that the call empties the output even when it throws, so a
        // caller cannot mistake an old payload for a new one.
        std::optional<Bytes> payload = Bytes{1};
        // The bad prefix is not consumed: all 7 bytes (4 of prefix, 3 more) remain and the second
        // attempt fails in the same way. Clear is what gets the buffer out of this state.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                buffer.TryReadMessage(payload);
                ADD_FAILURE() << "accepted";
            } catch (const ProtocolError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Invalid message length: " + std::to_string(length));
            }
            EXPECT_FALSE(payload);
            EXPECT_EQ(buffer.UnreadSize(), 7);
        }
        buffer.Clear();
        EXPECT_FALSE(buffer.TryReadMessage(payload));
    }

    SafeRingBuffer largest(16, true);
    // 65535 is the largest accepted length, one below the refused 65536. The frame also forces a
    // buffer of 16 to grow in one step by far more than double.
    const Bytes payload = Sequence(65535);
    largest.Write(Frame(payload));
    std::optional<Bytes> out;
    ASSERT_TRUE(largest.TryReadMessage(out));
    EXPECT_EQ(out, payload);
}

TEST(SafeRingBuffer, PrefixAndPayloadWrappingTheEndAreReadCorrectly) {
    // Each start position puts the wrap inside the prefix or inside the payload.
    for (int start = 20; start < 32; ++start) {
        SCOPED_TRACE(start);
        SafeRingBuffer buffer(32, false);
        buffer.Write(Bytes(static_cast<std::size_t>(start), 0));
        ASSERT_TRUE(buffer.Read(start));
        const Bytes payload = Sequence(12, 200);
        buffer.Write(Frame(payload));
        std::optional<Bytes> out;
        ASSERT_TRUE(buffer.TryReadMessage(out));
        EXPECT_EQ(out, payload);
        ExpectSizes(buffer, 32, 0);
    }
}

TEST(SafeRingBuffer, TwoFramesFromOneWriteComeOutInOrder) {
    SafeRingBuffer buffer(64, false);
    Bytes both = Frame(Bytes{1, 2, 3});
    const Bytes second = Frame(Bytes{4});
    both.insert(both.end(), second.begin(), second.end());
    buffer.Write(both);
    std::optional<Bytes> out;
    ASSERT_TRUE(buffer.TryReadMessage(out));
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
    ASSERT_TRUE(buffer.TryReadMessage(out));
    EXPECT_EQ(out, (Bytes{4}));
    EXPECT_FALSE(buffer.TryReadMessage(out));
}

TEST(SafeRingBuffer, WithoutGrowthAFrameAsLargeAsTheCapacityNeverCompletes) {
    SafeRingBuffer buffer(32, false);
    // The frame needs 32 bytes but the buffer holds 31. After the first 20, a write of 12 is
    // refused and one of 11 fits, leaving the last byte with no room, so the message stays
    // incomplete.
    const Bytes frame = Frame(Sequence(28));  // L + 4 == capacity
    buffer.Write(frame.data(), frame.size(), 0, 20);
    std::optional<Bytes> out;
    EXPECT_FALSE(buffer.TryReadMessage(out));
    EXPECT_THROW(buffer.Write(frame.data(), frame.size(), 20, 12), InvalidOperationError);
    EXPECT_EQ(buffer.Write(frame.data(), frame.size(), 20, 11), 11);
    EXPECT_FALSE(buffer.TryReadMessage(out));
    EXPECT_THROW(buffer.Write(frame.data(), frame.size(), 31, 1), InvalidOperationError);
    EXPECT_EQ(buffer.UnreadSize(), 31);
}

TEST(SafeRingBuffer, EmptyWritesAndShortReadsChangeNothing) {
    SafeRingBuffer buffer(16, false);
    const Bytes data = {1, 2, 3};
    // An offset equal to the data size is valid as long as the count is 0.
    EXPECT_EQ(buffer.Write(data.data(), data.size(), 3, 0), 0);
    EXPECT_EQ(buffer.Write(Bytes{}), 0);
    EXPECT_EQ(buffer.UnreadSize(), 0);
    buffer.Write(data);
    // Asking for more than is there returns no value, not a shorter run, and the three bytes stay
    // readable.
    EXPECT_FALSE(buffer.Read(4));
    EXPECT_EQ(buffer.UnreadSize(), 3);
    EXPECT_EQ(buffer.Read(3), data);
}

TEST(SafeRingBuffer, BadArgumentsAreRefusedBeforeAnythingChanges) {
    EXPECT_THROW(SafeRingBuffer(0, true), ArgumentOutOfRangeError);
    EXPECT_THROW(SafeRingBuffer(-5, false), ArgumentOutOfRangeError);

    SafeRingBuffer buffer(16, false);
    const Bytes data = {1, 2, 3, 4};
    buffer.Write(Bytes{9});
    // Null data is refused even with a count of 0, so the null check does not depend on how much
    // is to be copied.
    for (int count : {0, 3}) {
        try {
            buffer.Write(nullptr, 0, 0, count);
            ADD_FAILURE() << "null accepted";
        } catch (const ArgumentNullError& e) {
            EXPECT_EQ(e.ParamName(), "data");
        }
    }
    struct Case {
        int offset, count;
    };
    // The data has 4 bytes. Offset 2 with count 3 runs one past the end, and offset 5 is outside
    // even with nothing to copy. The INT_MAX pair would overflow if offset and count were added as
    // ints.
    for (const Case c :
         {Case{-1, 1}, Case{0, -1}, Case{2, 3}, Case{5, 0}, Case{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.count);
        EXPECT_THROW(buffer.Write(data.data(), data.size(), c.offset, c.count),
                     ArgumentOutOfRangeError);
    }
    EXPECT_THROW(buffer.Read(0), ArgumentOutOfRangeError);
    EXPECT_THROW(buffer.Read(-1), ArgumentOutOfRangeError);
    EXPECT_EQ(buffer.UnreadSize(), 1);
    EXPECT_EQ(buffer.Read(1), Bytes{9});
}

}  // namespace
