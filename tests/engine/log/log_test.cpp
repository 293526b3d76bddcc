/*
 * Puts a logger through writes from one or more threads and checks what its subscribers and its
 * console receive. Callbacks store what they are given in locals, and the expectations read those
 * locals as soon as Write has returned, so the cases depend on delivery happening inside Write, on
 * the calling thread. Loggers are created inside the test that uses them, which keeps subscribers
 * and console settings from leaking between cases. Output on standard error is read by bracketing
 * the writes with gtest's capture. The last three cases use no logger object and call the free
 * functions directly.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace logtest {

// Not static and not in an anonymous namespace, so the stack text can name it.
void WriteFromNamedHelper(eng::Logger& log, eng::LogType type) {
    // The stack test searches for this function's full signature, so a new name or parameter list
    // has to be changed in that string too.
    log.Write(type, "from helper");
}

}  // namespace logtest

namespace {

using eng::LogMessage;
using eng::LogType;

struct QuietLogger : eng::Logger {
    // Turns the console off while subscribers still get their notices, so bulk writes and
    // deliberate errors don't fill the test output.
    QuietLogger() { EnableConsole(false); }
};

TEST(Logger, EightThreadsOfTenThousandMessagesAllReachAnAnyThreadSubscriberInOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10'000;
    QuietLogger log;
    std::mutex mutex;
    // Sized up front with one list per writer, so a callback can index by thread number without
    // the outer vector growing.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    auto sub = log.SubscribeAnyThread([&](const LogMessage& m) {
        // Parsing touches just the message and locals, so it stays outside the lock. "3 417" gives
        // thread 3 and index 417.
        const auto space = m.text.find(' ');
        const int thread = std::stoi(m.text.substr(0, space));
        const int index = std::stoi(m.text.substr(space + 1));
        // The callback runs on the eight writing threads, so the shared lists need the lock.
        std::lock_guard lock(mutex);
        seen[thread].push_back(index);
        ++total;
    });

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kPerThread; ++i) {
                log.Write(LogType::Log, std::to_string(t) + " " + std::to_string(i));
            }
        });
    }
    // Joining first lets the checks below read the lists without the lock.
    for (auto& th : threads) {
        th.join();
    }

    EXPECT_EQ(total.load(), kThreads * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        // A lost message makes the list short and a duplicate makes it long. Asserting the size
        // also keeps the indexing below in range.
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            // Order is required within one writer; how the eight writers interleave is left open.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST(Logger, MainThreadSubscribersSeeOnlyMainThreadMessages) {
    QuietLogger log;
    std::vector<std::string> mainSeen;
    std::vector<bool> anyFlags;
    std::mutex mutex;
    auto mainSub =
        log.SubscribeMainThread([&](const LogMessage& m) { mainSeen.push_back(m.text); });
    auto anySub = log.SubscribeAnyThread([&](const LogMessage& m) {
        std::lock_guard lock(mutex);
        anyFlags.push_back(m.fromMainThread);
    });

    log.Write(LogType::Log, "main one");
    // Joined at once, so the worker's message falls between the two main ones and the flags come
    // out as true, false, true.
    std::thread([&] { log.Write(LogType::Warning, "worker"); }).join();
    log.Write(LogType::Log, "main two");

    EXPECT_EQ(mainSeen, (std::vector<std::string>{"main one", "main two"}));
    EXPECT_EQ(anyFlags, (std::vector<bool>{true, false, true}));
}

TEST(Logger, MainThreadCanBeMovedToAnotherThread) {
    QuietLogger log;
    std::thread::id worker;
    int mainCount = 0;
    auto sub = log.SubscribeMainThread([&](const LogMessage&) { ++mainCount; });
    std::thread th([&] {
        worker = std::this_thread::get_id();
        log.SetMainThread(worker);
        log.Write(LogType::Log, "now main");
    });
    // The join puts the worker's changes to worker and mainCount before the reads below. The next
    // write comes from the test's own thread, which has lost the main role, so the count stays at
    // 1.
    th.join();
    log.Write(LogType::Log, "no longer main");
    EXPECT_EQ(mainCount, 1);
    EXPECT_EQ(log.MainThread(), worker);
}

TEST(Logger, SubscriberLoggingInsideItsNoticeDoesNotGetItsOwnLine) {
    QuietLogger log;
    std::vector<std::string> writerSeen;
    std::vector<std::string> otherSeen;
    eng::LogSubscription writer = log.SubscribeAnyThread([&](const LogMessage& m) {
        writerSeen.push_back(m.text);
        // A writer that fails and reports it through the log would loop without the guard.
        log.Write(LogType::Error, "writer failed on: " + m.text);
    });
    auto other = log.SubscribeMainThread([&](const LogMessage& m) { otherSeen.push_back(m.text); });

    // The expected order rests on writer being notified before other: "hello" reaches writer,
    // whose nested error skips writer and goes to other, and then the outer notice continues to
    // other with "hello".
    log.Write(LogType::Log, "hello");

    EXPECT_EQ(writerSeen, (std::vector<std::string>{"hello"}));
    // The other subscriber hears both, the nested one first since it is written mid-notice.
    EXPECT_EQ(otherSeen, (std::vector<std::string>{"writer failed on: hello", "hello"}));
}

TEST(Logger, UnsubscribingInsideANoticeStopsLaterNotices) {
    QuietLogger log;
    int calls = 0;
    // Declared before it is assigned so that the callback can capture it by reference and drop its
    // own subscription while it is running.
    eng::LogSubscription sub;
    sub = log.SubscribeAnyThread([&](const LogMessage&) {
        ++calls;
        sub.Unsubscribe();
    });
    log.Write(LogType::Log, "one");
    log.Write(LogType::Log, "two");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sub.Active());
}

TEST(Logger, DroppedTokenUnsubscribesAndATokenMayOutliveItsLogger) {
    int calls = 0;
    // Declared outside the block so that it is destroyed after the logger it was subscribed to.
    eng::LogSubscription survivor;
    {
        QuietLogger log;
        {
            auto scoped = log.SubscribeAnyThread([&](const LogMessage&) { ++calls; });
            log.Write(LogType::Log, "counted");
        }
        log.Write(LogType::Log, "not counted");
        // Subscribed after the last write, so its callback adds nothing and the count stays at the
        // one message scoped received.
        survivor = log.SubscribeAnyThread([&](const LogMessage&) { ++calls; });
    }
    survivor.Unsubscribe();  // the logger is gone: must be harmless
    EXPECT_EQ(calls, 1);
}

TEST(Logger, AThrowingSubscriberDoesNotStopTheOthers) {
    QuietLogger log;
    int later = 0;
    // Subscribed ahead of good, so the throw comes before the later subscriber's turn.
    auto bad = log.SubscribeAnyThread([](const LogMessage&) { throw std::runtime_error("boom"); });
    auto good = log.SubscribeAnyThread([&](const LogMessage&) { ++later; });
    testing::internal::CaptureStderr();
    log.Write(LogType::Log, "x");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(later, 1);
    // The console is off here, yet the exception's message is still expected on standard error.
    EXPECT_NE(err.find("boom"), std::string::npos);
}

TEST(Logger, OnlyErrorAssertAndExceptionCarryTheLoggingThreadsStack) {
    struct Case {
        LogType type;
        bool hasStack;
    };
    const Case cases[] = {{LogType::Error, true},
                          {LogType::Assert, true},
                          {LogType::Exception, true},
                          {LogType::Warning, false},
                          {LogType::Log, false}};
    for (const auto& c : cases) {
        QuietLogger log;
        LogMessage got;
        // Copies the message out, since the checks run after the callback has returned.
        auto sub = log.SubscribeAnyThread([&](const LogMessage& m) { got = m; });
        logtest::WriteFromNamedHelper(log, c.type);
        SCOPED_TRACE(std::string(eng::LogTypeName(c.type)));
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.text, "from helper");
        if (c.hasStack) {
            // Demangled, and starting at the caller rather than inside the logger.
            EXPECT_NE(got.stack.find("logtest::WriteFromNamedHelper(eng::Logger&, eng::LogType)"),
                      std::string::npos)
                << got.stack;
            EXPECT_EQ(got.stack.find("CaptureStackText"), std::string::npos) << got.stack;
        } else {
            EXPECT_TRUE(got.stack.empty());
        }
    }
}

TEST(Logger, ConsolePrintsOneTimedLinePerMessageFilteredByLevel) {
    // A plain Logger, because this case needs the console on from the start.
    eng::Logger log;
    log.SetConsoleLevel(LogType::Warning);
    testing::internal::CaptureStderr();
    log.Write(LogType::Log, "hidden");
    log.Write(LogType::Warning, "shown 警告");
    log.Write(LogType::Error, "also shown");
    log.EnableConsole(false);
    // An error passes the Warning level, so the switch alone must keep this line out.
    log.Write(LogType::Error, "console off");
    log.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::regex expected(
        "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[WARNING\\] shown 警告\n"
        "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[ERROR\\] also shown\n");
    // regex_match has to consume the whole text, so a stray "hidden" or "console off" line fails
    // the test.
    EXPECT_TRUE(std::regex_match(err, expected)) << err;
}

TEST(Logger, LevelFilterTable) {
    struct Case {
        LogType type;
        LogType level;
        bool passes;
    };
    // Log ranks below Warning and Warning below Error, while Assert and Exception both pass when
    // the level is Error.
    const Case cases[] = {
        {LogType::Log, LogType::Log, true},         {LogType::Warning, LogType::Log, true},
        {LogType::Error, LogType::Log, true},       {LogType::Log, LogType::Warning, false},
        {LogType::Warning, LogType::Warning, true}, {LogType::Exception, LogType::Warning, true},
        {LogType::Warning, LogType::Error, false},  {LogType::Assert, LogType::Error, true},
        {LogType::Exception, LogType::Error, true}, {LogType::Error, LogType::Error, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::LogPassesLevel(c.type, c.level), c.passes)
            << eng::LogTypeName(c.type) << " at level " << eng::LogTypeName(c.level);
    }
}

TEST(Logger, ExceptionTextAppendsNestedCauses) {
    try {
        try {
            throw std::runtime_error("inner cause");
        } catch (...) {
            // Called inside the handler so that the inner exception is the current one and gets
            // attached to the outer. The catch below takes a reference, which keeps the attached
            // part from being sliced off.
            std::throw_with_nested(std::logic_error("outer"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(eng::ExceptionText(e), "outer ---> inner cause");
    }
    EXPECT_EQ(eng::ExceptionText(std::runtime_error("plain")), "plain");
}

TEST(Logger, FreeFunctionsWithoutAnEngineWriteToStandardError) {
    testing::internal::CaptureStderr();
    eng::LogInfo("info text");
    eng::LogWarning("warning text");
    eng::LogException(std::runtime_error("failure text"));
    const std::string err = testing::internal::GetCapturedStderr();
    // The newline in the fragment requires the message to end its line, while the text in front of
    // the bracket is left unchecked.
    EXPECT_NE(err.find("[LOG] info text\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[WARNING] warning text\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[EXCEPTION] failure text\n"), std::string::npos) << err;
}

}  // namespace
