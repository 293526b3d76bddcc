/*
 * Tests a pool that lends byte buffers through handles, which give them back when they go out of
 * scope. Tests end a loan by closing a block, then check the free count or the data pointer. The
 * last one uses the shared pool from four threads.
 */
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/BytePool.h"

namespace {

using Quillory::Proto::BytePool;
using Quillory::Proto::PooledBuffer;

TEST(BytePool, RentsAtLeastTheAskedSizeInPowerOfTwoClasses) {
    BytePool pool;
    struct Case {
        std::size_t ask, capacity;
    };
    // Sizes round up to a power of two, at least 64, so 65 gives 128. Above 1 << 20 the exact size
    // is allocated.
    for (const Case c :
         {Case{0, 64}, Case{1, 64}, Case{64, 64}, Case{65, 128}, Case{107, 128}, Case{1000, 1024},
          Case{1 << 20, 1 << 20}, Case{(1 << 20) + 1, (1 << 20) + 1}}) {
        SCOPED_TRACE(c.ask);
        PooledBuffer buffer = pool.Rent(c.ask);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Capacity(), c.capacity);
        std::memset(buffer.Data(), 0x5a, buffer.Capacity());
    }
}

TEST(BytePool, AReturnedBufferIsReusedAndWipedOverItsUsedBytes) {
    BytePool pool;
    std::uint8_t* first = nullptr;
    {
        PooledBuffer buffer = pool.Rent(100);
        first = buffer.Data();
        std::memset(buffer.Data(), 0x77, 100);
        // The wipe covers the bytes reported here.
        buffer.SetUsed(100);
    }
    EXPECT_EQ(pool.FreeCount(), 1u);
    // 100 and 120 share the 128-byte class.
    PooledBuffer again = pool.Rent(120);
    EXPECT_EQ(again.Data(), first);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(again.Data()[i], 0) << i;
    }
}

TEST(BytePool, MovingAHandleReturnsTheBufferOnce) {
    BytePool pool;
    {
        PooledBuffer a = pool.Rent(10);
        PooledBuffer b = std::move(a);
        EXPECT_EQ(a.Data(), nullptr);
        PooledBuffer c = pool.Rent(10);
        c = std::move(b);  // c's own buffer goes back here
        EXPECT_EQ(pool.FreeCount(), 1u);
    }
    // Only c still owned a buffer; the emptied a and b return nothing.
    EXPECT_EQ(pool.FreeCount(), 2u);
}

TEST(BytePool, TheSharedPoolServesManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                PooledBuffer buffer =
                    BytePool::Shared().Rent(static_cast<std::size_t>(50 + i % 300));
                std::memset(buffer.Data(), t, buffer.Capacity());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    SUCCEED();
}

}  // namespace
