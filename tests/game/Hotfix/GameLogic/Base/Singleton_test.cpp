/*
 * Exercises the lazily created singleton base: creation, release, re-creation, a refused second
 * construction, and access from two threads. The manager classes differ in traits such as a
 * private, slow, public or throwing constructor or a Dispose method, and the tests compare the log
 * messages caught by the fixture. Release sets a disposed flag that outlives the next creation.
 * The construction counters are statics that only grow, so a test expecting an exact number relies
 * on its class being unused before.
 */
#include "Hotfix/GameLogic/Base/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/errors.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::Singleton;

// The friend line lets the base call the private constructor, and the counter shows how many
// instances were really built.
class PrivateMgr : public Singleton<PrivateMgr> {
    friend class Singleton<PrivateMgr>;
    PrivateMgr() { ++constructions; }

public:
    static inline std::atomic<int> constructions{0};
};

class SlowMgr : public Singleton<SlowMgr> {
    friend class Singleton<SlowMgr>;
    SlowMgr() {
        ++constructions;
        // The pause keeps the first construction running while the second thread asks for the
        // instance, so missing synchronisation would show as two constructions.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

public:
    static inline std::atomic<int> constructions{0};
};

// Keeps its constructor public, which the base reports but tolerates.
class PublicMgr : public Singleton<PublicMgr> {
public:
    PublicMgr() = default;
};

class ThrowingMgr : public Singleton<ThrowingMgr> {
    friend class Singleton<ThrowingMgr>;
    ThrowingMgr() { throw std::runtime_error("no config"); }
};

class DisposableMgr : public Singleton<DisposableMgr> {
    friend class Singleton<DisposableMgr>;
    DisposableMgr() = default;

public:
    static inline int disposals = 0;
    static inline bool failDispose = false;
    void Dispose() {
        ++disposals;
        if (failDispose)
            throw std::runtime_error("handle busy");
    }
};

class RegisteredMgr : public Singleton<RegisteredMgr> {
    friend class Singleton<RegisteredMgr>;
    RegisteredMgr() = default;
};

class GameSingleton : public EngineTest {
protected:
    bool Logged(eng::LogType type, const std::string& text) {
        for (const auto& m : logs().messages)
            if (m.type == type && m.text == text)
                return true;
        return false;
    }
};

TEST_F(GameSingleton, ReleaseFollowsTheFirstReleaseOnlyRule) {
    PrivateMgr& never = PrivateMgr::Instance();
    never.Release();  // first release of a created instance
    EXPECT_TRUE(Logged(eng::LogType::Log, "PrivateMgr 单例已重置，下次访问将重新初始化"));
    EXPECT_FALSE(PrivateMgr::IsInstanceCreated());

    // Access after a release builds a new object but leaves the flag set, so IsInstanceCreated
    // stays false and the following Release takes the warning path.
    PrivateMgr& second = PrivateMgr::Instance();
    EXPECT_EQ(PrivateMgr::constructions.load(), 2);
    EXPECT_FALSE(PrivateMgr::IsInstanceCreated()) << "the disposed flag stays set";

    logs().messages.clear();
    second.Release();
    EXPECT_TRUE(Logged(eng::LogType::Warning, "PrivateMgr 单例尚未初始化或已释放，无需重复释放"));
    EXPECT_EQ(&PrivateMgr::Instance(), &second) << "a later release keeps the instance";
    EXPECT_EQ(PrivateMgr::constructions.load(), 2);
}

TEST_F(GameSingleton, ReleaseOfANeverCreatedClassOnlyWarns) {
    // Release is reached through any object; a throwaway public instance stands in.
    PublicMgr stray;
    // Building the object directly did not register it as the instance, so the release finds
    // nothing to reset.
    stray.Release();
    EXPECT_TRUE(Logged(eng::LogType::Warning, "PublicMgr 单例尚未初始化或已释放，无需重复释放"));
    EXPECT_EQ(logs().Count(eng::LogType::Log), 0);
}

TEST_F(GameSingleton, ResetDisposedFlagLetsTheNextReleaseReplaceTheInstanceAgain) {
    PrivateMgr::Instance().Release();
    PrivateMgr::Instance();
    // Clearing the flag makes the second instance count as created, so its release is carried out
    // and the next access constructs again: 1, 2, then 3.
    PrivateMgr::ResetDisposedFlag();
    EXPECT_TRUE(PrivateMgr::IsInstanceCreated());
    PrivateMgr::Instance().Release();
    PrivateMgr::Instance();
    EXPECT_EQ(PrivateMgr::constructions.load(), 3);
}

TEST_F(GameSingleton, APrivateConstructorIsUsedAndTheLazyCreationLogged) {
    PrivateMgr::Instance();
    EXPECT_TRUE(Logged(eng::LogType::Log, "PrivateMgr 单例实例已初始化（延迟加载）"));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    EXPECT_TRUE(PrivateMgr::IsInstanceCreated());
}

TEST_F(GameSingleton, APublicConstructorLogsTheFallbackErrorAndIsStillCreated) {
    PublicMgr& made = PublicMgr::Instance();
    EXPECT_TRUE(Logged(eng::LogType::Error, "PublicMgr 未找到私有无参构造，尝试兜底创建！"));
    EXPECT_FALSE(Logged(eng::LogType::Log, "PublicMgr 单例实例已初始化（延迟加载）"));
    EXPECT_EQ(&made, &PublicMgr::Instance());
}

TEST_F(GameSingleton, ASecondConstructionIsRefused) {
    PublicMgr::Instance();
    try {
        // The base constructor throws here because Instance has already created one; with no
        // instance, direct construction passes, as for the stray object above.
        PublicMgr second;
        FAIL() << "a second instance was built";
    } catch (const eng::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "PublicMgr 单例已存在，禁止重复创建！");
    }
}

TEST_F(GameSingleton, AThrowingConstructorRaisesInvalidOperationWithTheCauseNested) {
    try {
        ThrowingMgr::Instance();
        FAIL() << "no error";
    } catch (const eng::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "ThrowingMgr 构造函数执行异常：no config");
        try {
            // This returns normally when nothing is nested, so reaching the next line means that
            // the cause was lost.
            std::rethrow_if_nested(error);
            ADD_FAILURE() << "no nested cause";
        } catch (const std::runtime_error& cause) {
            EXPECT_STREQ(cause.what(), "no config");
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0) << "nothing more is logged";
    EXPECT_FALSE(ThrowingMgr::IsInstanceCreated());
}

TEST_F(GameSingleton, ADisposableInstanceIsDisposedOnRelease) {
    DisposableMgr::Instance().Release();
    EXPECT_EQ(DisposableMgr::disposals, 1);
    EXPECT_TRUE(Logged(eng::LogType::Log, "DisposableMgr 单例已执行Dispose释放资源"));
    EXPECT_TRUE(Logged(eng::LogType::Log, "DisposableMgr 单例已重置，下次访问将重新初始化"));
}

TEST_F(GameSingleton, AFailingDisposeIsLoggedAndTheReleaseStillCompletes) {
    DisposableMgr::failDispose = true;
    DisposableMgr& first = DisposableMgr::Instance();
    first.Release();
    bool found = false;
    // Only the start of the text is compared, since the message goes on after the newline.
    for (const auto& m : logs().messages)
        if (m.type == eng::LogType::Error &&
            m.text.rfind("单例DisposableMgr释放异常：handle busy\n", 0) == 0)
            found = true;
    EXPECT_TRUE(found);
    // A failed dispose skips its success message, yet the reset goes ahead and the next access
    // returns another object.
    EXPECT_FALSE(Logged(eng::LogType::Log, "DisposableMgr 单例已执行Dispose释放资源"));
    EXPECT_TRUE(Logged(eng::LogType::Log, "DisposableMgr 单例已重置，下次访问将重新初始化"));
    EXPECT_NE(&DisposableMgr::Instance(), &first);
}

TEST_F(GameSingleton, TextsUseTheRegisteredShortName) {
    // The name has to be registered before the first access logs it; the message uses the part
    // after the last dot, here ResLoader.
    engine().Types().Register<RegisteredMgr>("Marrowfen.Quillory.ResLoader");
    RegisteredMgr::Instance();
    EXPECT_TRUE(Logged(eng::LogType::Log, "ResLoader 单例实例已初始化（延迟加载）"));
}

TEST(GameSingletonThreads, TwoThreadsStartedTogetherGetOneInstanceBuiltOnce) {
    // The latch lets neither thread go on until both have arrived, so their first accesses
    // overlap.
    std::latch start(2);
    SlowMgr* seen[2] = {nullptr, nullptr};
    auto access = [&](int i) {
        start.arrive_and_wait();
        seen[i] = &SlowMgr::Instance();
    };
    std::thread first(access, 0);
    std::thread second(access, 1);
    first.join();
    second.join();
    EXPECT_EQ(SlowMgr::constructions.load(), 1);
    EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
