/*
 * Recycles byte buffers so that frequent encodings need not allocate each time. Rent rounds a
 * request up to a size class, then tries the thread's own cache, the class's locked list and
 * finally a new allocation. PooledBuffer owns the result; its Release wipes the used bytes and
 * hands the memory to Return, which fills the thread cache first, then the shared list, and frees
 * what neither can hold.
 */
#include "Hotfix/Network/BytePool.h"

#include <openssl/crypto.h>

namespace Quillory::Proto {
namespace {

// Index of the smallest class holding size bytes, or -1 when the size is above every class.
int ClassOf(std::size_t size) {
    // For 100 bytes, 64 is too small and 128 fits, giving class 1. Zero bytes give class 0.
    std::size_t classSize = BytePool::kMinSize;
    for (int i = 0; i < BytePool::kClassCount; ++i, classSize <<= 1) {
        if (size <= classSize) {
            return i;
        }
    }
    return -1;
}

// A few buffers per size class kept by each thread in front of the shared lists, so that
// threads renting and returning at a high rate do not meet on the lists' locks.
struct ThreadCache {
    static constexpr std::size_t kKept = 4;
    // Null until this thread first returns a buffer to the shared pool. Other pools never match it
    // and use their own lists.
    const BytePool* owner = nullptr;
    std::array<std::vector<std::unique_ptr<std::uint8_t[]>>, BytePool::kClassCount> free;
};

ThreadCache& LocalCache() {
    // Buffers still cached when the thread ends are freed with it, not moved to the shared lists.
    thread_local ThreadCache cache;
    return cache;
}

}  // namespace

PooledBuffer::PooledBuffer(PooledBuffer&& other) noexcept
    : pool_(other.pool_),
      data_(std::move(other.data_)),
      capacity_(other.capacity_),
      used_(other.used_) {
    other.pool_ = nullptr;
    other.capacity_ = 0;
    other.used_ = 0;
}

PooledBuffer& PooledBuffer::operator=(PooledBuffer&& other) noexcept {
    if (this != &other) {
        // The buffer held so far must be wiped and returned before its fields are overwritten.
        Release();
        pool_ = other.pool_;
        data_ = std::move(other.data_);
        capacity_ = other.capacity_;
        used_ = other.used_;
        other.pool_ = nullptr;
        other.capacity_ = 0;
        other.used_ = 0;
    }
    return *this;
}

PooledBuffer::~PooledBuffer() {
    Release();
}

void PooledBuffer::Release() {
    if (!data_) {
        return;
    }
    // Must come before Return, after which another thread may already be renting the memory.
    // OPENSSL_cleanse is not optimized away as a plain memset could be.
    if (used_ > 0) {
        OPENSSL_cleanse(data_.get(), used_);
    }
    if (pool_ != nullptr) {
        pool_->Return(std::move(data_), capacity_);
    }
    data_.reset();
    pool_ = nullptr;
    capacity_ = 0;
    used_ = 0;
}

BytePool& BytePool::Shared() {
    static BytePool pool;
    return pool;
}

PooledBuffer BytePool::Rent(std::size_t minimumSize) {
    const int index = ClassOf(minimumSize);
    if (index < 0) {
        // The null pool makes Release free this buffer instead of returning it.
        return PooledBuffer(nullptr, std::make_unique<std::uint8_t[]>(minimumSize), minimumSize);
    }
    const std::size_t size = kMinSize << index;
    ThreadCache& local = LocalCache();
    auto& cached = local.free[static_cast<std::size_t>(index)];
    if (local.owner == this && !cached.empty()) {
        auto data = std::move(cached.back());
        cached.pop_back();
        return PooledBuffer(this, std::move(data), size);
    }
    SizeClass& sizeClass = classes_[static_cast<std::size_t>(index)];
    {
        std::lock_guard guard(sizeClass.lock);
        if (!sizeClass.free.empty()) {
            auto data = std::move(sizeClass.free.back());
            sizeClass.free.pop_back();
            return PooledBuffer(this, std::move(data), size);
        }
    }
    // The memory is not zeroed, and recycled buffers are not either, so callers must write before
    // they read.
    return PooledBuffer(this, std::make_unique_for_overwrite<std::uint8_t[]>(size), size);
}

void BytePool::Return(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity) {
    const int index = ClassOf(capacity);
    // Keeps the lists uniform: 128 is exactly class 1, while a capacity of 100 would be dropped,
    // as Rent would hand it out as 128.
    if (index < 0 || (kMinSize << index) != capacity) {
        return;
    }
    ThreadCache& local = LocalCache();
    if (local.owner == nullptr && this == &Shared()) {
        local.owner = this;  // only the process-wide pool, which outlives every thread's use
    }
    auto& cached = local.free[static_cast<std::size_t>(index)];
    if (local.owner == this && cached.size() < ThreadCache::kKept) {
        cached.push_back(std::move(data));
        return;
    }
    SizeClass& sizeClass = classes_[static_cast<std::size_t>(index)];
    std::lock_guard guard(sizeClass.lock);
    // With a full list the buffer is freed when data goes out of scope.
    if (sizeClass.free.size() < kMaxKeptPerClass) {
        sizeClass.free.push_back(std::move(data));
    }
}

std::size_t BytePool::FreeCount() const {
    std::size_t count = 0;
    for (const auto& sizeClass : classes_) {
        // Classes are locked one after another, so under concurrent use the sum is not a snapshot
        // of one moment.
        std::lock_guard guard(sizeClass.lock);
        count += sizeClass.free.size();
    }
    return count;
}

}  // namespace Quillory::Proto
