#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Quillory::Proto {

class BytePool;

// A rented buffer. It goes back to its pool when it leaves scope (errors included); the bytes
// marked as used are wiped first, since they may hold passwords or tokens.
class PooledBuffer {
public:
    PooledBuffer() = default;
    PooledBuffer(PooledBuffer&& other) noexcept;
    PooledBuffer& operator=(PooledBuffer&& other) noexcept;
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;
    ~PooledBuffer();

    std::uint8_t* Data() const { return data_.get(); }
    std::size_t Capacity() const { return capacity_; }
    // Bytes to wipe on return; defaults to the whole buffer.
    void SetUsed(std::size_t used) { used_ = used < capacity_ ? used : capacity_; }
    std::size_t Used() const { return used_; }
    std::span<const std::uint8_t> UsedBytes() const { return {data_.get(), used_}; }

private:
    friend class BytePool;
    PooledBuffer(BytePool* pool, std::unique_ptr<std::uint8_t[]> data, std::size_t capacity)
        : pool_(pool), data_(std::move(data)), capacity_(capacity), used_(capacity) {}
    void Release();

    BytePool* pool_ = nullptr;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Thread-safe free lists of byte buffers by power-of-two size class (64 bytes to 1 MiB).
// Larger requests are plain allocations that are freed on return.
class BytePool {
public:
    static constexpr std::size_t kMinSize = 64;
    static constexpr int kClassCount = 15;  // 64 << 14 = 1 MiB
    static constexpr std::size_t kMaxKeptPerClass = 64;

    // The process-wide pool.
    static BytePool& Shared();

    // A buffer of at least minimumSize bytes.
    PooledBuffer Rent(std::size_t minimumSize);

    // Buffers waiting in the shared free lists (for tests; per-thread caches not counted).
    std::size_t FreeCount() const;

private:
    friend class PooledBuffer;
    void Return(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity);

    struct SizeClass {
        mutable std::mutex lock;
        std::vector<std::unique_ptr<std::uint8_t[]>> free;
    };
    std::array<SizeClass, kClassCount> classes_;
};

}  // namespace Quillory::Proto
