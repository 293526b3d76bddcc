/*
 * Tests the preference stores at two levels. A parameterised suite runs the same checks through
 * the eng::Preferences interface over the memory store and the SQLite store, so code using the
 * interface can rely on either. A second fixture then covers what only a file can do: surviving a
 * reopen or a killed process, replacing a file that is not a store, and reporting a failed write
 * or open. Each test gets an empty folder of its own, and stores are closed before their folder is
 * removed or their file is opened again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/sqlite_preferences.h"

namespace fs = std::filesystem;

namespace {

// Returns an empty folder that is unique to the tag, process and test. The caller has to remove
// it.
fs::path FreshFolder(const std::string& tag) {
    // Parameterised test names hold a '/': keep the folder one level deep so it is removed whole.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const fs::path dir = fs::temp_directory_path() /
                         ("ferrowick-prefs-" + tag + "-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Both stores must behave the same: one suite, run over each.
struct StoreFactory {
    // Becomes part of both the test name and the folder name, so it should hold only letters and
    // digits.
    std::string name;
    std::function<std::unique_ptr<eng::Preferences>(const fs::path&)> make;
};

class PreferencesBehaviour : public testing::TestWithParam<StoreFactory> {
protected:
    void SetUp() override {
        folder_ = FreshFolder(GetParam().name);
        prefs_ = GetParam().make(folder_);
    }
    void TearDown() override {
        // The store goes first, so that a database is closed before its files are deleted.
        prefs_.reset();
        fs::remove_all(folder_);
    }
    eng::Preferences& prefs() { return *prefs_; }

    fs::path folder_;
    std::unique_ptr<eng::Preferences> prefs_;
};

TEST_P(PreferencesBehaviour, AKeyReadsBackOnlyAsTheTypeItWasSetWith) {
    ASSERT_TRUE(prefs().SetInt("int", 42));
    ASSERT_TRUE(prefs().SetFloat("float", 0.25f));
    ASSERT_TRUE(prefs().SetString("string", "text"));

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
        bool has;
    };
    // A read of the wrong type acts like a missing key and gives the caller's default. "int" holds
    // 42, so GetFloat returns -1 and GetString returns "dflt", though HasKey is true. No value is
    // converted.
    const Case cases[] = {
        {"int", 42, -1.f, "dflt", true},
        {"float", -7, 0.25f, "dflt", true},
        {"string", -7, -1.f, "text", true},
        {"missing", -7, -1.f, "dflt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs().HasKey(c.key), c.has);
        EXPECT_EQ(prefs().GetInt(c.key, -7), c.asInt);
        EXPECT_EQ(prefs().GetFloat(c.key, -1.f), c.asFloat);
        EXPECT_EQ(prefs().GetString(c.key, "dflt"), c.asString);
    }
    // The documented defaults when none is given.
    EXPECT_EQ(prefs().GetInt("missing"), 0);
    EXPECT_EQ(prefs().GetFloat("missing"), 0.f);
    EXPECT_EQ(prefs().GetString("missing"), "");
}

TEST_P(PreferencesBehaviour, SettingAnotherTypeReplacesTheValueAndItsType) {
    ASSERT_TRUE(prefs().SetInt("k", 5));
    ASSERT_TRUE(prefs().SetString("k", "now text"));
    // The key holds a single value, so the earlier 5 is gone and not kept beside the text.
    EXPECT_EQ(prefs().GetInt("k", -1), -1);
    EXPECT_EQ(prefs().GetString("k"), "now text");
}

TEST_P(PreferencesBehaviour, ValuesRoundTripExactly) {
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (int v : ints) {
        ASSERT_TRUE(prefs().SetInt("i", v));
        EXPECT_EQ(prefs().GetInt("i"), v);
    }
    // Values that a conversion to text or a careless comparison would lose: a fraction with no
    // exact binary form, negative zero, the smallest denormal, the largest float, infinity and
    // NaN.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-45f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float v : floats) {
        ASSERT_TRUE(prefs().SetFloat("f", v));
        // Bits are compared because NaN is not equal to itself and -0 equals 0. The default of 3
        // makes a lost value show up.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs().GetFloat("f", 3.f)),
                  std::bit_cast<std::uint32_t>(v))
            << v;
    }
    // A little over a million characters, to show that large values are not cut short.
    const std::string longJson = "{\"items\":[" + std::string(1 << 20, '7') + "]}";
    // The explicit length of 10 keeps the zero byte and what follows it; without it the literal
    // would end after "nul".
    const std::string strings[] = {"", "设置试用角色", std::string("nul\0inside", 10), longJson};
    for (const auto& v : strings) {
        ASSERT_TRUE(prefs().SetString("s", v));
        // The default is not empty, so a stored empty string can be told from a missing key.
        EXPECT_EQ(prefs().GetString("s", "dflt"), v);
    }
}

TEST_P(PreferencesBehaviour, KeysAreTextNeverQueries) {
    const std::string keys[] = {"'); DROP TABLE x;--", "'); DROP TABLE prefs;--", "", "键 名",
                                "a%_*?\\"};
    // All keys are written before any is read, so a key that ran as SQL or overwrote another would
    // spoil the second loop. The empty string counts as an ordinary key.
    for (const auto& key : keys) {
        ASSERT_TRUE(prefs().SetString(key, "v:" + key)) << key;
    }
    for (const auto& key : keys) {
        EXPECT_EQ(prefs().GetString(key), "v:" + key) << key;
    }
    // A stored key that begins with "a" and holds wildcard characters must not answer for "a"
    // itself.
    EXPECT_FALSE(prefs().HasKey("a"));
}

TEST_P(PreferencesBehaviour, TheWriteObserverSeesEachValueBeforeAndAfterTheStoreHasIt) {
    // Written before the observer is set, so it supplies the old value and does not appear in the
    // record.
    prefs().SetString("record", "old");
    std::vector<std::string> seen;
    eng::Preferences::WriteObserver observer;
    // Only text and int values are written in this test; a float would make the std::get<int>
    // below throw.
    observer.before = [&](std::string_view key, const eng::Preferences::Value& value) {
        // The store still holds the previous value while the observer runs.
        seen.push_back(std::string(key) + "=" + prefs().GetString(key) + "->" +
                       (std::holds_alternative<std::string>(value)
                            ? std::get<std::string>(value)
                            : std::to_string(std::get<int>(value))));
    };
    // Reads the store again after the write, so the record shows the new value already in place.
    observer.after = [&](std::string_view key, bool stored) {
        seen.push_back(std::string(key) + (stored ? " kept " : " lost ") + prefs().GetString(key));
    };
    prefs().SetWriteObserver(std::move(observer));
    prefs().SetString("record", "new");
    prefs().SetInt("count", 3);
    // "count" has no text before the write, and afterwards it holds an int, which reads as empty
    // text. That is why nothing follows "->" but 3, and nothing follows "kept".
    EXPECT_EQ(seen, (std::vector<std::string>{"record=old->new", "record kept new", "count=->3",
                                              "count kept "}));
}

TEST_P(PreferencesBehaviour, DeleteKeyRemovesOnlyThatKey) {
    prefs().SetInt("a", 1);
    prefs().SetInt("b", 2);
    EXPECT_TRUE(prefs().DeleteKey("a"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(prefs().DeleteKey("never there"));
    EXPECT_FALSE(prefs().HasKey("a"));
    EXPECT_EQ(prefs().GetInt("a", -1), -1);
    EXPECT_EQ(prefs().GetInt("b"), 2);
}

TEST_P(PreferencesBehaviour, DeleteAllEmptiesTheStoreWhichStaysUsable) {
    prefs().SetInt("a", 1);
    prefs().SetString("b", "x");
    EXPECT_TRUE(prefs().DeleteAll());
    EXPECT_FALSE(prefs().HasKey("a"));
    EXPECT_FALSE(prefs().HasKey("b"));
    // Saving an emptied store must not bring the old values back or stop later writes.
    prefs().Save();
    EXPECT_TRUE(prefs().SetInt("a", 3));
    EXPECT_EQ(prefs().GetInt("a"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferencesBehaviour,
    testing::Values(StoreFactory{"Memory",
                                 [](const fs::path&) -> std::unique_ptr<eng::Preferences> {
                                     // The memory store has no use for the folder.
                                     return std::make_unique<eng::MemoryPreferences>();
                                 }},
                    StoreFactory{"Sqlite",
                                 [](const fs::path& dir) -> std::unique_ptr<eng::Preferences> {
                                     return std::make_unique<eng::SqlitePreferences>(dir);
                                 }}),
    [](const testing::TestParamInfo<StoreFactory>& info) { return info.param.name; });

class SqlitePreferencesTest : public testing::Test {
protected:
    void SetUp() override { folder_ = FreshFolder("sqlite"); }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path File() const { return folder_ / eng::SqlitePreferences::kFileName; }

    // Lists the databases that were moved aside. SQLite may keep "-wal" and "-shm" files beside a
    // database, and these are left out so that one moved store counts once.
    std::vector<fs::path> BrokenFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("preferences.sqlite3.broken-", 0) == 0 &&
                name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path folder_;
};

TEST_F(SqlitePreferencesTest, ValuesSurviveReopening) {
    {
        eng::SqlitePreferences prefs(folder_);
        ASSERT_TRUE(prefs.IsOpen());
        prefs.SetInt("Master_Volume_i", 3);
        prefs.SetFloat("Master_Volume", 0.8f);
        prefs.SetString("AAA", "{\"id\":1}");
    }
    // The first store was closed at the end of its scope, so these values come from the file.
    eng::SqlitePreferences again(folder_);
    EXPECT_EQ(again.GetInt("Master_Volume_i"), 3);
    EXPECT_EQ(again.GetFloat("Master_Volume"), 0.8f);
    EXPECT_EQ(again.GetString("AAA"), "{\"id\":1}");
    EXPECT_EQ(again.LastError(), "");
}

// The child process writes and reports through a pipe, then is killed while its store is still
// open. The parent reads the file afterwards, which proves that a successful set does not depend
// on a later save or a clean close.
TEST_F(SqlitePreferencesTest, ASetThatReturnedSurvivesTheProcessBeingKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // Opened after the fork, because a SQLite connection must not be carried from one process
        // into another.
        eng::SqlitePreferences prefs(folder_);
        const char ok =
            prefs.SetInt("CombatGuideOver", 1) && prefs.SetString("AAA", "profile") ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Wait to be killed; never reach a clean shutdown.
        for (;;) {
            pause();
        }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking for ever.
    close(ready[1]);
    char ok = 0;
    // Waits until both sets have returned in the child, so the kill cannot come too soon.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to flush anything.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting ensures that the child and its file locks are gone before the store is opened here.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Checked after the kill, so a failed set does not leave the child running.
    ASSERT_EQ(ok, '1');

    eng::SqlitePreferences prefs(folder_);
    EXPECT_EQ(prefs.GetInt("CombatGuideOver"), 1);
    EXPECT_EQ(prefs.GetString("AAA"), "profile");
}

TEST_F(SqlitePreferencesTest, AFileThatIsNotOurStoreIsMovedAsideAndANewStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& file) {
             // Not a SQLite header, so the file cannot be read as a database at all.
             std::ofstream(file, std::ios::binary) << std::string(8192, '\x5a');
         }},
        {"foreign schema",
         [](const fs::path& file) {
             // A valid database with someone else's table, so being readable by SQLite is not
             // enough to be accepted as a store.
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so exactly one moved file is expected below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.make(File());
        // Measured before the store is built, because construction moves this file away.
        const auto originalSize = fs::file_size(File());

        eng::SqlitePreferences prefs(folder_);
        EXPECT_TRUE(prefs.IsOpen());
        // The store is open and usable, yet the error text still tells the caller that the old
        // data was set aside.
        EXPECT_NE(prefs.LastError().find("moved aside"), std::string::npos) << prefs.LastError();
        const auto broken = BrokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_TRUE(std::regex_match(broken[0].filename().string(),
                                     std::regex(R"(preferences\.sqlite3\.broken-\d{8}_\d{6})")))
            << broken[0];
        EXPECT_EQ(fs::file_size(broken[0]), originalSize);  // nothing lost
        EXPECT_TRUE(prefs.SetInt("fresh", 1));
        EXPECT_EQ(prefs.GetInt("fresh"), 1);
    }
}

TEST_F(SqlitePreferencesTest, AFailedWriteReturnsFalseNamesTheKeyAndKeepsTheOldValue) {
    eng::SqlitePreferences prefs(folder_);
    ASSERT_TRUE(prefs.SetString("AAA", "old"));

    // Another connection holds the write lock past the store's busy time-out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Returns only after the store's wait for the lock runs out, so this test is slower than its
    // neighbours.
    EXPECT_FALSE(prefs.SetString("AAA", "secret-new-value"));
    const std::string error = prefs.LastError();
    EXPECT_NE(error.find("'AAA'"), std::string::npos) << error;
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // The message may name the key but must not reveal the value, which can be private player
    // data.
    EXPECT_EQ(error.find("secret-new-value"), std::string::npos) << error;

    // The lock is released before reading, so the result shows what is stored and not the effect
    // of a blocked read.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(prefs.GetString("AAA"), "old");
}

TEST_F(SqlitePreferencesTest, AStoreThatCannotOpenAnswersDefaultsAndRefusesSets) {
    // A regular file where the folder should be.
    const fs::path notAFolder = folder_ / "file";
    std::ofstream(notAFolder) << "x";
    eng::SqlitePreferences prefs(notAFolder);
    EXPECT_FALSE(prefs.IsOpen());
    EXPECT_NE(prefs.LastError(), "");
    EXPECT_FALSE(prefs.SetInt("a", 1));
    EXPECT_EQ(prefs.GetInt("a", 9), 9);
    EXPECT_FALSE(prefs.HasKey("a"));
    // The file standing in the folder's place is left alone, neither moved aside nor replaced.
    EXPECT_TRUE(fs::is_regular_file(notAFolder));
}

}  // namespace
