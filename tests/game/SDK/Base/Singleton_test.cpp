/*
 * Checks a singleton base that builds a derived object on first access: two threads racing for
 * that access get one object, different derived types get different objects, and a failed
 * construction does not block a later one. The counters are static members, so they carry over
 * from test to test within a process.
 */
#include "SDK/Base/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

struct SlowManager : GameBase::Base::Singleton<SlowManager> {
    static inline std::atomic<int> constructions{0};
    SlowManager() {
        ++constructions;
        // Widens the window in which a second thread could slip past the first test.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

struct OtherManager : GameBase::Base::Singleton<OtherManager> {};

struct FailsOnce : GameBase::Base::Singleton<FailsOnce> {
    static inline int attempts = 0;
    FailsOnce() {
        if (++attempts == 1)
            throw std::runtime_error("not ready");
    }
};

TEST(FrameworkSingleton, TwoThreadsStartedTogetherGetOneInstanceBuiltOnce) {
    std::latch start(2);
    SlowManager* seen[2] = {nullptr, nullptr};
    auto access = [&](int i) {
        // Both threads wait here until the other has arrived, so their first accesses fall within
        // the 20 ms the constructor sleeps.
        start.arrive_and_wait();
        seen[i] = &SlowManager::Instance();
    };
    std::thread first(access, 0);
    std::thread second(access, 1);
    first.join();
    second.join();
    EXPECT_EQ(SlowManager::constructions.load(), 1);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &SlowManager::Instance());
}

TEST(FrameworkSingleton, EachDerivedClassHasItsOwnInstance) {
    void* slow = &SlowManager::Instance();
    void* other = &OtherManager::Instance();
    EXPECT_NE(slow, other);
    EXPECT_FALSE(OtherManager::Instance().inited);
}

TEST(FrameworkSingleton, AThrowingConstructorReachesTheCallerAndTheNextAccessTriesAgain) {
    EXPECT_THROW(FailsOnce::Instance(), std::runtime_error);
    FailsOnce& made = FailsOnce::Instance();
    // Attempt 1 threw and attempt 2 built the object.
    EXPECT_EQ(FailsOnce::attempts, 2);
    EXPECT_EQ(&made, &FailsOnce::Instance());
}

}  // namespace
