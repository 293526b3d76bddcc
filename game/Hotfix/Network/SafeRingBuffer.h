#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace Quillory::Proto {

// A circular byte buffer under one re-entrant lock. Received bytes are written in and complete
// frames ([int32 big-endian L][L payload bytes], 1 <= L <= 65535) are cut out. One byte always
// stays free so that a full buffer is never mistaken for an empty one.
class SafeRingBuffer {
public:
    static constexpr int kMaxPayload = 65535;

    // Throws ArgumentOutOfRangeError when initialCapacity <= 0.
    SafeRingBuffer(int initialCapacity, bool autoGrow);

    int Capacity() const { return capacity_.load(std::memory_order_acquire); }
    int UnreadSize() const;
    // Capacity - unread - 1: what a write may add without growing.
    int FreeSize() const;

    // Appends count bytes of data starting at offset; returns count. Null data throws
    // ArgumentNullError("data"); a negative offset or count, or offset + count past dataLength,
    // throws ArgumentOutOfRangeError. A write that does not fit (without growth, or past the
    // capacity cap) throws InvalidOperationError("Not enough free space") and changes nothing.
    int Write(const std::uint8_t* data, std::size_t dataLength, int offset, int count);
    int Write(std::span<const std::uint8_t> data);

    // Removes and returns the next length bytes, or nothing when fewer are unread. length <= 0
    // throws ArgumentOutOfRangeError.
    std::optional<std::vector<std::uint8_t>> Read(int length);

    // Cuts one complete frame: true with its payload, false (messageData empty) when no complete
    // frame is there yet. A length prefix outside 1..65535 throws
    // ProtocolError("Invalid message length: L") and consumes nothing.
    bool TryReadMessage(std::optional<std::vector<std::uint8_t>>& messageData);

    // Empties the buffer; the storage keeps its size.
    void Clear();

    // The capacity a write of count bytes grows c to (doubling, or c + count when that is larger,
    // until the bytes fit), held at INT_MAX; nothing when even INT_MAX cannot hold them.
    static std::optional<int> GrownCapacity(int capacity, int unread, int count);

private:
    int UnreadLocked() const;
    std::int32_t PeekInt32() const;
    void Expand(int newCapacity);
    void CopyOut(std::uint8_t* out, int length);

    mutable std::recursive_mutex lock_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::atomic<int> capacity_;
    int readPos_ = 0;
    int writePos_ = 0;
    const bool autoGrow_;
};

}  // namespace Quillory::Proto
