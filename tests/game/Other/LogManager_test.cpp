/*
 * Tests the component that collects log messages from the engine and writes them in batches to a
 * dated text file. The tests send messages through the engine's log or straight to the handler,
 * then read the file back and count or search its lines. The wall clock is replaced by a fixed
 * time, so file names and line stamps can be predicted. Lines below the batch threshold stay in
 * memory, so a test that needs them on disk shuts the engine down first and copies the file path
 * before that, because the shutdown destroys the manager.
 */
#include "Other/LogManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the byte-order mark and the line ends exactly as written.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The newline at the end of the file yields no extra empty line, so the size is the number of
// written lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class LogManagerTest : public EngineTest {
protected:
    // The time is set before a manager exists, since the manager takes its file name and first
    // stamps from the clock as it starts.
    LogManagerTest() { SetClock(eng::DateTime(2026, 3, 4, 5, 6, 7, 0, eng::DateTimeKind::Utc)); }

    // The clock outlives this fixture: the engine reads it while shutting down.
    void SetClock(eng::DateTime utc) {
        *now_ = utc;
        engine().Wall().SetSource([now = now_] { return *now; });
    }

    // No frame is stepped: adding the component already opens the file and writes the start lines.
    LogManager& Start() {
        auto& object = world().CreateObject("LogManager");
        return object.AddComponent<LogManager>();
    }

    fs::path LogDir() const { return dataDir() / "Logs"; }

    std::shared_ptr<eng::DateTime> now_ = std::make_shared<eng::DateTime>();
};

TEST_F(LogManagerTest, StartWritesTheSixStartLinesIntoANewFileWithTheBom) {
    LogManager& manager = Start();
    EXPECT_EQ(LogManager::Instance, &manager);
    const std::string expectedName =
        "log_" + engine().Wall().Now().Format("yyyyMMdd_HHmmss") + ".txt";
    EXPECT_EQ(fs::path(manager.LogFilePath()), LogDir() / expectedName);

    const std::string text = ReadAll(LogDir() / expectedName);
    // A search from position 0 that returns 0 means the text begins with the mark. Its three bytes
    // are cut off before the split, or they would stick to the first line.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    const auto lines = Lines(text.substr(3));
    ASSERT_EQ(lines.size(), 6u) << text;
    // One stamp serves all six lines because the test clock stands still.
    const std::string stamp = "[" + engine().Wall().Now().Format("HH:mm:ss.fff") + "] [SYSTEM] ";
    const std::string expected[] = {
        "=== 应用启动 ===",
        "启动时间: " + engine().Wall().Now().Format("yyyy-MM-dd HH:mm:ss"),
        "应用版本: " + engine().Device().AppVersion(),
        "设备型号: " + engine().Device().DeviceModel(),
        "系统版本: " + engine().Device().OperatingSystem(),
        "=== 日志开始 ===",
    };
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i], stamp + expected[i]);
    }
}

TEST_F(LogManagerTest, StartKeepsTheFiveNewestRotatedFilesAndEveryTextFile) {
    fs::create_directories(LogDir());
    // Each rotated file gets a write time one minute after the last, all in the past, so the file
    // numbered 6 is the newest whatever the real creation times are.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 7; ++i) {
        const fs::path path = LogDir() / ("log_2026010" + std::to_string(i) + "_000000_full.log");
        std::ofstream(path) << "old";
        fs::last_write_time(path, base + std::chrono::minutes(i));
        const fs::path txt = LogDir() / ("log_2026010" + std::to_string(i) + "_000000.txt");
        std::ofstream(txt) << "old";
        // Creation order is the file order too, where the file system records it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Start();
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(LogDir())) {
        left.insert(entry.path().filename().string());
    }
    // Seven rotated files with five kept leaves two to delete, the oldest ones, 0 and 1. The plain
    // text files neither count towards the five nor get removed.
    EXPECT_FALSE(left.count("log_20260100_000000_full.log"));
    EXPECT_FALSE(left.count("log_20260101_000000_full.log"));
    for (int i = 2; i < 7; ++i) {
        EXPECT_TRUE(left.count("log_2026010" + std::to_string(i) + "_000000_full.log")) << i;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(left.count("log_2026010" + std::to_string(i) + "_000000.txt")) << i;
    }
}

TEST_F(LogManagerTest, MessagesAreWrittenInBatchesOfTenAndTheRestAtQuit) {
    LogManager& manager = Start();
    const fs::path file = manager.LogFilePath();
    // The start lines are already on disk, so this size is the baseline that must not move until
    // the tenth message.
    const std::size_t startSize = fs::file_size(file);
    for (int i = 1; i <= 9; ++i) {
        eng::LogInfo("message " + std::to_string(i));
    }
    EXPECT_EQ(fs::file_size(file), startSize) << "written before the tenth line";
    EXPECT_EQ(manager.CachedLineCount(), 9);
    eng::LogInfo("message 10");
    EXPECT_EQ(manager.CachedLineCount(), 0);
    const auto afterTen = Lines(ReadAll(file));
    // Six start lines and ten messages make 16, so the messages sit at indexes 6 to 15.
    ASSERT_EQ(afterTen.size(), 16u);
    EXPECT_NE(afterTen[6].find("] [LOG] message 1"), std::string::npos);
    EXPECT_NE(afterTen[15].find("] [LOG] message 10"), std::string::npos);

    for (int i = 11; i <= 19; ++i) {
        eng::LogInfo("message " + std::to_string(i));
    }
    // Quitting writes the nine waiting lines and then the exit line: 16 + 9 + 1 = 26.
    engine().Shutdown();
    const auto lines = Lines(ReadAll(file));
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_NE(lines[24].find("] [LOG] message 19"), std::string::npos);
    EXPECT_NE(lines[25].find("] [SYSTEM] === 应用退出 ==="), std::string::npos);
}

TEST_F(LogManagerTest, LineFormatCarriesTypeNamesAndStacksOnlyForErrorKinds) {
    LogManager& manager = Start();
    const std::string time = "[" + engine().Wall().Now().Format("HH:mm:ss.fff") + "] ";
    // Calling the handler directly gives each entry a known stack. Five entries stay under the
    // threshold of ten, so they reach the file at the shutdown below.
    manager.HandleLog("w", "ignored stack", eng::LogType::Warning);
    manager.HandleLog("l", "ignored stack", eng::LogType::Log);
    manager.HandleLog("e", "frame1\nframe2", eng::LogType::Error);
    manager.HandleLog("a", "s", eng::LogType::Assert);
    manager.HandleLog("x", "at one\nat two", eng::LogType::Exception);
    const fs::path file = manager.LogFilePath();
    engine().Shutdown();  // destroys the manager
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find(time + "[WARNING] w\n" + time + "[LOG] l\n"), std::string::npos) << text;
    EXPECT_NE(text.find(time + "[ERROR] e\n堆栈跟踪: frame1\nframe2\n"), std::string::npos);
    EXPECT_NE(text.find(time + "[ASSERT] a\n堆栈跟踪: s\n"), std::string::npos);
    EXPECT_NE(text.find(time + "[EXCEPTION] x\n堆栈跟踪: at one\nat two\n"), std::string::npos);
    EXPECT_EQ(text.find("ignored stack"), std::string::npos);
}

TEST_F(LogManagerTest, AFullFileRotatesAtTheNextFlush) {
    LogManager& manager = Start();
    const fs::path first = manager.LogFilePath();
    {
        // The file is filled from outside the manager, so the size check has to take in what is on
        // disk and not just what the manager wrote.
        std::ofstream out(first, std::ios::binary | std::ios::app);
        out << std::string(LogManager::MaxLogFileSize, 'x');
    }
    // File names are exact to the second. Without this step the new file would get the first one's
    // name, and the check that the first is gone would fail.
    SetClock(now_->AddSeconds(1));
    for (int i = 0; i < LogManager::FlushLineThreshold; ++i) {
        eng::LogInfo("after " + std::to_string(i));
    }
    const fs::path rotated = LogDir() / (first.stem().string() + "_full.log");
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_FALSE(fs::exists(first));
    const fs::path second = manager.LogFilePath();
    EXPECT_EQ(second.filename().string(),
              "log_" + engine().Wall().Now().Format("yyyyMMdd_HHmmss") + ".txt");
    const auto lines = Lines(ReadAll(second).substr(3));
    // Two rotation lines and the ten messages: the batch that triggered the rotation goes whole
    // into the new file.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_NE(lines[0].find("[SYSTEM] === 日志文件轮转 ==="), std::string::npos);
    EXPECT_NE(lines[1].find("[SYSTEM] 新日志文件: " + second.filename().string()),
              std::string::npos);
    EXPECT_NE(lines[2].find("[LOG] after 0"), std::string::npos);
}

TEST_F(LogManagerTest, ASecondManagerDestroysItsOwnObject) {
    LogManager& first = Start();
    auto& other = world().CreateObject("Second");
    eng::Ref<eng::GameObject> otherRef(other);
    other.AddComponent<LogManager>();
    // The duplicate is marked at once but goes away during the next step, which is why the handle
    // is checked after it.
    EXPECT_TRUE(other.IsPendingDestroy());
    Step();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(LogManager::Instance, &first);
}

TEST_F(LogManagerTest, AnUnwritableFileIsReportedOnceAndItsLinesKeptUntilItCanBeWritten) {
    LogManager& manager = Start();
    const fs::path file = manager.LogFilePath();
    fs::remove(file);
    fs::create_directory(file);  // fails to open even for root
    // Enough messages to pass the threshold of ten many times over, so the write is tried again
    // and again while the failure must be reported a single time.
    for (int i = 0; i < 25; ++i) {
        eng::LogInfo("kept " + std::to_string(i));
    }
    int reports = 0;
    for (const auto& m : logs().messages) {
        if (m.text.rfind("写入日志文件失败: ", 0) == 0) {
            ++reports;
        }
    }
    EXPECT_EQ(reports, 1);
    // At least 25, because the failure report is a log message too and may be waiting with the
    // others.
    EXPECT_GE(manager.CachedLineCount(), 25);

    fs::remove(file);
    // The buffer is past the threshold, so the next message flushes everything.
    eng::LogInfo("kept 25");
    EXPECT_EQ(manager.CachedLineCount(), 0);
    const std::string text = ReadAll(file);
    for (int i = 0; i < 26; ++i) {
        EXPECT_NE(text.find("[LOG] kept " + std::to_string(i) + "\n"), std::string::npos) << i;
    }
    // The file was created anew by this flush, so it needs its byte-order mark again.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_F(LogManagerTest, EightThreadsLoseNoMessageAndInterleaveOnlyWholeEntries) {
    LogManager& manager = Start();
    constexpr int kThreads = 8;
    constexpr int kEach = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                eng::LogInfo("t" + std::to_string(t) + " m" + std::to_string(i));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const fs::path file = manager.LogFilePath();
    engine().Shutdown();
    const auto lines = Lines(ReadAll(file).substr(3));
    // Holds the message number expected next from each thread. A lost, repeated or reordered
    // message breaks that thread's count, while any interleaving between threads is allowed.
    std::vector<int> next(kThreads, 0);
    int entries = 0;
    for (const auto& line : lines) {
        const auto at = line.find("] [LOG] t");
        // Passes over the system lines, which belong to no thread.
        if (at == std::string::npos) {
            continue;
        }
        ++entries;
        int t = -1;
        int i = -1;
        // The searched text is 9 characters long and ends in the t, so the scan starts at the
        // thread number: "t3 m42" gives 3 and 42. A torn line would not yield both numbers.
        ASSERT_EQ(std::sscanf(line.c_str() + at + 9, "%d m%d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]) << line;  // each thread's order kept
        next[static_cast<std::size_t>(t)] = i + 1;
    }
    // The sum, 80000, also catches messages missing at the end of a thread, which the running
    // counts cannot see.
    EXPECT_EQ(entries, kThreads * kEach);
}

}  // namespace
