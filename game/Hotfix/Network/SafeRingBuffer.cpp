/*
 * Moves bytes through a ring with two indices: Write copies in at writePos_, Read and
 * TryReadMessage copy out from readPos_, and both wrap to the start of the storage. Public methods
 * that use the positions take the lock and call each other while holding it, so the mutex has to
 * be re-entrant; the private helpers take no lock and rely on the caller's. When growth is
 * allowed, Write asks GrownCapacity for a size and Expand moves the unread bytes across before the
 * new ones are copied. Equal positions mean empty.
 */
#include "Hotfix/Network/SafeRingBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Hotfix/Network/NetworkErrors.h"

namespace Quillory::Proto {

SafeRingBuffer::SafeRingBuffer(int initialCapacity, bool autoGrow)
    : capacity_(initialCapacity), autoGrow_(autoGrow) {
    if (initialCapacity <= 0) {
        throw ArgumentOutOfRangeError("initialCapacity");
    }
    buffer_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(initialCapacity));
}

// A negative difference means the writer has wrapped and the reader has not: with capacity 8,
// readPos_ 6 and writePos_ 2 it is -4, so 4 bytes are unread.
int SafeRingBuffer::UnreadLocked() const {
    const int diff = writePos_ - readPos_;
    return diff < 0 ? diff + Capacity() : diff;
}

int SafeRingBuffer::UnreadSize() const {
    std::lock_guard guard(lock_);
    return UnreadLocked();
}

int SafeRingBuffer::FreeSize() const {
    std::lock_guard guard(lock_);
    return Capacity() - UnreadLocked() - 1;
}

std::optional<int> SafeRingBuffer::GrownCapacity(int capacity, int unread, int count) {
    // Summed in 64 bits because the total can exceed int; the extra one is the slot that stays
    // free.
    const std::int64_t need = static_cast<std::int64_t>(unread) + count + 1;
    if (need > INT_MAX) {
        return std::nullopt;
    }
    std::int64_t c = capacity;
    // The check above guarantees that INT_MAX is enough, so the loop ends. With capacity 8 and 5
    // unread, 4 more bytes give max(16, 12) = 16, while 20 more give max(16, 28) = 28.
    while (c - unread - 1 < count) {
        c = std::min<std::int64_t>(std::max(2 * c, c + count), INT_MAX);
    }
    return static_cast<int>(c);
}

int SafeRingBuffer::Write(const std::uint8_t* data, std::size_t dataLength, int offset, int count) {
    if (data == nullptr) {
        throw ArgumentNullError("data");
    }
    if (offset < 0) {
        throw ArgumentOutOfRangeError("offset");
    }
    if (count < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > dataLength) {
        throw ArgumentOutOfRangeError("count");
    }
    std::lock_guard guard(lock_);
    if (autoGrow_ && FreeSize() < count) {
        const auto grown = GrownCapacity(Capacity(), UnreadLocked(), count);
        if (!grown) {
            throw InvalidOperationError("Not enough free space");
        }
        Expand(*grown);
    }
    if (FreeSize() < count) {
        throw InvalidOperationError("Not enough free space");
    }
    const int capacity = Capacity();
    // With capacity 8, writePos_ 6 and count 5, two bytes go to 6..7, three to 0..2, and writePos_
    // becomes 3.
    const int first = std::min(count, capacity - writePos_);
    if (first > 0) {
        std::memcpy(buffer_.get() + writePos_, data + offset, static_cast<std::size_t>(first));
    }
    if (first == count) {
        writePos_ += count;
        // A write ending exactly at the end of the storage wraps at once, which keeps writePos_
        // below capacity.
        if (writePos_ == capacity) {
            writePos_ = 0;
        }
    } else {
        const int rest = count - first;
        std::memcpy(buffer_.get(), data + offset + first, static_cast<std::size_t>(rest));
        writePos_ = rest;
    }
    return count;
}

int SafeRingBuffer::Write(std::span<const std::uint8_t> data) {
    static const std::uint8_t kEmpty = 0;
    if (data.size() > static_cast<std::size_t>(INT_MAX)) {
        throw ArgumentOutOfRangeError("count");
    }
    // An empty span may hold a null pointer, which the other overload rejects, so a zero-length
    // write passes the address of a byte that is not read.
    const std::uint8_t* bytes = data.empty() ? &kEmpty : data.data();
    return Write(bytes, data.size(), 0, static_cast<int>(data.size()));
}

void SafeRingBuffer::Expand(int newCapacity) {
    auto storage = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(newCapacity));
    const int unread = UnreadLocked();
    // Must run while buffer_, capacity_ and readPos_ still describe the old ring. The bytes land
    // in order from index 0, hence the new positions below.
    CopyOut(storage.get(), unread);
    buffer_ = std::move(storage);
    capacity_.store(newCapacity, std::memory_order_release);
    readPos_ = 0;
    writePos_ = unread;
}

// Copies length unread bytes from readPos_ without consuming them.
void SafeRingBuffer::CopyOut(std::uint8_t* out, int length) {
    const int capacity = Capacity();
    const int first = std::min(length, capacity - readPos_);
    if (first > 0) {
        std::memcpy(out, buffer_.get() + readPos_, static_cast<std::size_t>(first));
    }
    if (length > first) {
        std::memcpy(out + first, buffer_.get(), static_cast<std::size_t>(length - first));
    }
}

std::optional<std::vector<std::uint8_t>> SafeRingBuffer::Read(int length) {
    if (length <= 0) {
        throw ArgumentOutOfRangeError("length");
    }
    std::lock_guard guard(lock_);
    if (UnreadSize() < length) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    CopyOut(out.data(), length);
    readPos_ = static_cast<int>((static_cast<std::int64_t>(readPos_) + length) % Capacity());
    return out;
}

std::int32_t SafeRingBuffer::PeekInt32() const {
    const int capacity = Capacity();
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Each index wraps separately because the prefix may straddle the end of the storage.
        // Bytes 00 00 01 02 give 258.
        value = (value << 8) | buffer_[static_cast<std::size_t>((readPos_ + i) % capacity)];
    }
    return static_cast<std::int32_t>(value);
}

bool SafeRingBuffer::TryReadMessage(std::optional<std::vector<std::uint8_t>>& messageData) {
    messageData.reset();
    std::lock_guard guard(lock_);
    const int unread = UnreadSize();
    if (unread < 4) {
        return false;
    }
    const std::int32_t length = PeekInt32();
    if (length < 1 || length > kMaxPayload) {
        throw ProtocolError("Invalid message length: " + std::to_string(length));
    }
    if (unread - 4 < length) {
        return false;
    }
    // The prefix is skipped only once the whole payload is present, so a false return leaves the
    // frame intact for a later call. With 10 unread and a length of 8, only 6 payload bytes are
    // there and nothing moves.
    readPos_ = (readPos_ + 4) % Capacity();
    messageData = Read(length);
    return true;
}

void SafeRingBuffer::Clear() {
    std::lock_guard guard(lock_);
    readPos_ = 0;
    writePos_ = 0;
}

}  // namespace Quillory::Proto
