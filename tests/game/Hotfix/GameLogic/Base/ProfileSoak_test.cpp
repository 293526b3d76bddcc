// A child process plays profile changes on the SQLite store while this process kills it at
// random moments; after every kill a fresh load must find every record readable and equal to its
// last finished text or to the one being written when the kill came.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

constexpr const char* kChildDirVariable = "FERROWICK_PROFILE_SOAK_DIR";
// The child writes one byte here once its profile is loaded, so every kill lands among writes
// however slowly a loaded machine starts the child.
constexpr const char* kChildReadyFdVariable = "FERROWICK_PROFILE_SOAK_READY_FD";

constexpr const char* kJournal = "soak-journal";
const char* const kRecordKeys[] = {"AAA", "S_LINKEDWIN", "S_COUNTDOWNREWARDBAG", "S_TRYUSE"};

// Journals every text set under a record key: "B key\n<length>\n<text>" before the store has
// it and "D key\n" once the set has returned. The journal is written with plain write(2), so
// what a killed process wrote is still there. Returns its descriptor (-1 when it cannot open).
int JournalRecordWrites(eng::Preferences& prefs, const std::filesystem::path& dir) {
    const int fd = ::open((dir / kJournal).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    EXPECT_GE(fd, 0) << "cannot open the journal";
    auto isRecord = [](std::string_view key) {
        return std::find(std::begin(kRecordKeys), std::end(kRecordKeys), key) !=
               std::end(kRecordKeys);
    };
    eng::Preferences::WriteObserver observer;
    observer.before = [fd, isRecord](std::string_view key, const eng::Preferences::Value& value) {
        const auto* text = std::get_if<std::string>(&value);
        if (text == nullptr || !isRecord(key))
            return;
        const std::string entry =
            "B " + std::string(key) + "\n" + std::to_string(text->size()) + "\n" + *text;
        (void)!::write(fd, entry.data(), entry.size());
    };
    observer.after = [fd, isRecord](std::string_view key, bool stored) {
        if (!stored || !isRecord(key))
            return;
        const std::string entry = "D " + std::string(key) + "\n";
        (void)!::write(fd, entry.data(), entry.size());
    };
    prefs.SetWriteObserver(std::move(observer));
    return fd;
}

// The texts a record may hold after a kill: the last one whose set returned, and every one set
// after it (a killed process leaves at most one set unfinished).
struct RecordJournal {
    static constexpr std::size_t kNoneDone = static_cast<std::size_t>(-1);
    std::vector<std::string> texts;
    std::size_t lastDone = kNoneDone;  // index into texts

    bool MayHold(const std::string& stored) const {
        const std::size_t from = lastDone == kNoneDone ? 0 : lastDone;
        return std::find(texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end(), stored) !=
               texts.end();
    }
};

// Reads the journal's complete entries. An entry cut short by a kill is cut off the file, so the
// entries appended after it stay readable.
std::map<std::string, RecordJournal> ReadJournal(const std::filesystem::path& dir) {
    const auto path = dir / kJournal;
    std::map<std::string, RecordJournal> records;
    std::uintmax_t complete = 0;
    {
        std::ifstream in(path, std::ios::binary);
        std::string head;
        while (std::getline(in, head) && !in.eof() && head.size() > 2) {
            RecordJournal& record = records[head.substr(2)];
            if (head[0] == 'D') {
                if (!record.texts.empty())
                    record.lastDone = record.texts.size() - 1;
            } else {
                std::string length;
                if (!std::getline(in, length) || in.eof())
                    break;
                std::string text(std::stoul(length), '\0');
                if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
                    break;
                record.texts.push_back(std::move(text));
            }
            complete = static_cast<std::uintmax_t>(in.tellg());
        }
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        std::filesystem::resize_file(path, complete, ec);
    return records;
}

TableSet SoakTables() {
    TableSet t = BaseTables();
    auto box = Blank<F::Reward>();
    box.Id = 7;
    box.Time = 600;
    t.Put("ferrowick_tbreward", std::vector<F::Reward>{box});
    t.Put("ferrowick_tbgameconfig",
          std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 500, 2, 10}), Cfg(1006, {}, 1000)});
    t.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(1002, {}, 0, 5)});
    return t;
}

std::unique_ptr<eng::Engine> MakeEngine(const std::filesystem::path& dir) {
    eng::EngineOptions options;
    options.device.dataDir = dir.string();
    options.device.readonlyDataDir = (dir / "readonly").string();
    options.device.headless = true;
    options.memoryPreferences = false;
    options.fixedFrameDelta = 1.0 / 70.0;
    options.console = false;
    return std::make_unique<eng::Engine>(options);
}

GameDataMgr& LoadProfile(const TableSet& tables) {
    auto& mgr = GameDataMgr::Instance();
    mgr.ConfigTables = tables.Build();
    mgr.InitLanguageSplitIndex();
    mgr._initializeAccountData();
    mgr.ResetRoomData();
    return mgr;
}

// Run only as the child: plays until killed.
TEST(ProfileSoak, ChildPlaysUntilKilled) {
    const char* dir = std::getenv(kChildDirVariable);
    if (dir == nullptr)
        GTEST_SKIP() << "run by ProfileSoak.KilledAtRandomMomentsEveryRecordStaysReadable";
    auto engine = MakeEngine(dir);
    (void)JournalRecordWrites(engine->Prefs(), dir);
    TableSet tables = SoakTables();
    auto& mgr = LoadProfile(tables);
    if (const char* fd = std::getenv(kChildReadyFdVariable)) {
        const char ready = 1;
        (void)!::write(std::atoi(fd), &ready, 1);
    }
    for (int i = 0;; ++i) {
        mgr.AddItem(1 + i % 3, 1);
        mgr.RecordWinGame();
        mgr.Fetch(i % 7);
        if (auto box = mgr.AddCountdownReward(7, false); !box && mgr.GetFirstCountdownRewardItem())
            mgr.RemoveCountdownReward(mgr.GetFirstCountdownRewardItem()->StartTime);
        mgr.GetTryUseRoleId();
        mgr.SetTryUseRole();
        mgr.MAccountData->UserRobotScores = i;
        mgr.SaveAccountInfo();
        mgr.SetCachedTrophyNum(i);
    }
}

TEST(ProfileSoak, KilledAtRandomMomentsEveryRecordStaysReadable) {
    auto dir = std::filesystem::temp_directory_path() /
               ("ferrowick_profile_soak_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMs(0, 100);
    const int rounds = std::getenv("FERROWICK_SOAK_ROUNDS")
                           ? std::atoi(std::getenv("FERROWICK_SOAK_ROUNDS"))
                           : 100;
    TableSet tables = SoakTables();
    int roundsWithAnAccount = 0;
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ::setenv(kChildDirVariable, dir.c_str(), 1);
            ::setenv(kChildReadyFdVariable, std::to_string(ready[1]).c_str(), 1);
            ::execl("/proc/self/exe", "soak-child",
                    "--gtest_filter=ProfileSoak.ChildPlaysUntilKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        const bool started = ::poll(&wait, 1, 60000) == 1;
        ::close(ready[0]);
        if (!started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "round " << round << ": the child never loaded its profile";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " the child ended by itself";

        auto engine = MakeEngine(dir);
        int unreadable = 0;
        auto sub = engine->Logs().SubscribeAnyThread([&](const eng::LogMessage& m) {
            unreadable += m.text.find("存档记录无法解析") != std::string::npos;
        });
        auto& prefs = engine->Prefs();
        // Empty texts mean the child was killed before its first write.
        if (auto t = prefs.GetString("AAA"); !t.empty()) {
            EXPECT_NO_THROW((void)ProfileJson::ReadAccountData(t)) << "round " << round;
        }
        if (auto t = prefs.GetString("S_LINKEDWIN"); !t.empty()) {
            EXPECT_NO_THROW((void)ProfileJson::ReadLinkedWinData(t)) << "round " << round;
        }
        if (auto t = prefs.GetString("S_COUNTDOWNREWARDBAG"); !t.empty()) {
            EXPECT_NO_THROW((void)ProfileJson::ReadCountdownRewardBag(t)) << "round " << round;
        }
        if (auto t = prefs.GetString("S_TRYUSE"); !t.empty()) {
            EXPECT_NO_THROW((void)ProfileJson::ReadTryUseData(t)) << "round " << round;
        }
        const auto journal = ReadJournal(dir);
        for (const char* key : kRecordKeys) {
            const std::string stored = prefs.GetString(key);
            if (stored.empty())
                continue;
            auto found = journal.find(key);
            ASSERT_NE(found, journal.end()) << "round " << round << ": " << key << " never written";
            EXPECT_TRUE(found->second.MayHold(stored))
                << "round " << round << ": " << key
                << " holds neither its last finished text nor the one being written";
        }
        roundsWithAnAccount += !prefs.GetString("AAA").empty();
        // This process's own load may save too; its texts go into the same journal.
        const int journalFd = JournalRecordWrites(prefs, dir);
        LoadProfile(tables);
        EXPECT_EQ(unreadable, 0) << "round " << round;
        sub.Unsubscribe();
        engine.reset();
        if (journalFd >= 0)
            ::close(journalFd);
    }
    // The kills must land while the child writes, not all before its first save.
    EXPECT_GT(roundsWithAnAccount, rounds / 2);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace profile_test
