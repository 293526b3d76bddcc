/*
 * Runs GameDataMgr::InitConfigAsync against real compiled tables and checks which bytes each table
 * ends up built from: the package, an override folder, or neither. The fixture lays out a
 * temporary content folder; a test then alters files, starts the package, and lets RunStep pump
 * the engine until the coroutine ends. The verdict comes from three places: mgr.ConfigTables, the
 * captured log messages, and the static _preloadedConfigCache, which outlives a manager and so has
 * to be cleared between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/assets.h"
#include "engine/assets/manifest.h"
#include "engine/assets/sha256.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Marrowfen::Quillory::GameDataMgr;
using Bytes = std::vector<std::uint8_t>;

// A path that cannot be opened gives an empty vector and no error. Compiled turns that into a test
// failure that names the table.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The compiled table of the content set.
Bytes Compiled(const std::string& name) {
    Bytes bytes = ReadBytes(fs::path(FERROWICK_COMPILED_TABLES_DIR) / (name + ".bytes"));
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// The content's item table with item 1 renamed ("金币" → another text of the same byte length).
Bytes ItemFile(const std::string& name) {
    Bytes bytes = Compiled("ferrowick_tbitem");
    const std::string text = "金币";
    const Bytes old(text.begin(), text.end());
    // The first match is overwritten in place. "金币" is 6 bytes in UTF-8, and so are "铜币" and "越过",
    // so nothing behind the name moves and the rest of the table still reads as before.
    auto at = std::search(bytes.begin(), bytes.end(), old.begin(), old.end());
    EXPECT_NE(at, bytes.end());
    EXPECT_EQ(name.size(), old.size());
    // EXPECT records a failure but does not return, so both conditions are tested again here to
    // keep the copy inside the buffer.
    if (at != bytes.end() && name.size() == old.size()) {
        std::copy(name.begin(), name.end(), at);
    }
    return bytes;
}

// Missing parent folders are created, so a test can place an override before the manager has made
// its folder. An existing file is replaced whole.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// An empty error with done set means the step finished without throwing.
struct Outcome {
    bool done = false;
    std::string error;
};

// RunStep starts this task detached, so an exception has to be caught here and kept as text. done
// is set after success and after a caught exception alike; otherwise RunStep would wait out its
// deadline on every failing step.
eng::Task<> Drive(GameDataMgr& mgr, Outcome& outcome) {
    try {
        auto step = mgr.InitConfigAsync();
        co_await std::move(step);
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    outcome.done = true;
}

// A package "DefaultPackage" built from a temporary content folder whose Bundles/Config holds
// the table files (every table empty unless a test writes its own).
class GameDataMgrConfigTest : public EngineTest {
protected:
    // The base class is constructed before this member, so dataDir() can already be called here.
    fs::path content = dataDir() / "content";
    fs::path overrides;

    GameDataMgrConfigTest() {
        fs::create_directories(content / "Bundles" / "Config");
        // The collector tags the Config folder "Configs", the same tag the hand-written manifest
        // in the last test gives its entries. The temporary stream closes at the end of the
        // statement, so the file is complete on disk before a package reads it.
        std::ofstream(content / "package.json")
            << R"({"name": "DefaultPackage", "collectors": [{"folder": "Config", "tags": ["Configs"]}]})";
        fs::create_directories(content / "Resources");
        fs::copy_file(fs::path(FERROWICK_SOURCE_DIR) / "content/Resources/GameConfig.asset.json",
                      content / "Resources/GameConfig.asset.json");
        // Starts from the full compiled set, so a test has to touch only the table it is about.
        for (auto name : cfg::Tables::kFileNames) {
            WriteFile(PackagedFile(std::string(name)), Compiled(std::string(name)));
        }
        // The path comes from the manager itself, so the tests write to the folder it will look
        // in.
        overrides = GameDataMgr::AndroidPersistentConfigDir();
        // The cache is static and a failed step leaves it filled, so without this reset one test's
        // bytes could reach the next.
        GameDataMgr::_preloadedConfigCache.reset();
    }

    fs::path PackagedFile(const std::string& name) const {
        return content / "Bundles" / "Config" / (name + ".bytes");
    }

    void StartPackage(bool withPackage = true) {
        if (!withPackage) {
            return;
        }
        auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        eng::PackageParameters params;
        params.mode = eng::PlayMode::EditorSimulation;
        params.contentDir = content;
        auto op = package.InitializeAsync(params);
        // Each round sleeps at least 200 µs, so 5000 rounds give initialization at least one
        // second of real time before the check below reports it.
        for (int i = 0; i < 5000 && !op->IsDone(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(op->Succeeded()) << op->Error();
    }

    // Each call uses a fresh Outcome, so the same manager can be run twice and the two results
    // compared.
    Outcome RunStep(GameDataMgr& mgr) {
        Outcome outcome;
        Drive(mgr, outcome).Forget();
        // Files are read on worker threads and test frames take no time: wait on the clock.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!outcome.done && std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(outcome.done);
        return outcome;
    }

    int CountLogs(eng::LogType type, const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages) {
            // The comparison adds 0 or 1, so a message counts once even if it contains the
            // fragment several times.
            n += m.type == type && m.text.find(fragment) != std::string::npos;
        }
        return n;
    }
};

TEST_F(GameDataMgrConfigTest, BuildsTheTablesFromThePackageAndDropsTheCache) {
    StartPackage();
    int messages = 0;
    bool tablesWhenSent = false;
    auto& mgr = GameDataMgr::Instance();
    // The listener must be added before the step runs, or the one message would be missed. It also
    // notes whether ConfigTables was set at that moment, which pins the order: tables first, then
    // the message.
    engine().Bus().Add<Marrowfen::Quillory::UIEventDefine::OnConfigDataInitialized>(
        eng::Delegate<void(const Marrowfen::Quillory::UIEventDefine::OnConfigDataInitialized&)>(
            this, "count", [&](const auto&) {
                ++messages;
                tablesWhenSent = mgr.ConfigTables != nullptr;
            }));

    Outcome outcome = RunStep(mgr);
    ASSERT_EQ(outcome.error, "");
    ASSERT_NE(mgr.ConfigTables, nullptr);
    EXPECT_EQ(mgr.ConfigTables->TbItem().Get(1).Name, "金币");
    EXPECT_TRUE(mgr.MGlobal().NeedMidgameAd);
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(tablesWhenSent);
    EXPECT_EQ(GameDataMgr::_preloadedConfigCache, nullptr);
    // Nothing has written to the override folder in this test, so the manager has to create it and
    // log that once.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "[Android] 创建持久化配置目录：" + overrides.string()),
              1);
    EXPECT_TRUE(fs::is_directory(overrides));
    EXPECT_EQ(CountLogs(eng::LogType::Log, "GameDataMgr 已清理配置表预加载所有临时资源，释放内存"),
              1);

    // A second run changes nothing and sends nothing.
    const cfg::Tables* first = mgr.ConfigTables.get();
    Outcome again = RunStep(mgr);
    EXPECT_EQ(again.error, "");
    // Compares addresses, so tables rebuilt with equal content would fail here.
    EXPECT_EQ(mgr.ConfigTables.get(), first);
    EXPECT_EQ(messages, 1);
}

TEST_F(GameDataMgrConfigTest, OverrideOfAListedTableWinsAndUnlistedNamesAreNeverRead) {
    WriteFile(fs::path(overrides) / "ferrowick_tbitem.bytes", ItemFile("铜币"));
    // Not a packaged table: a broken file under this name would fail if it were read.
    WriteFile(fs::path(overrides) / "ferrowick_tbnothing.bytes", Bytes{0x05});
    StartPackage();
    auto& mgr = GameDataMgr::Instance();
    Outcome outcome = RunStep(mgr);
    ASSERT_EQ(outcome.error, "");
    // The packaged table says "金币" for item 1 and the override says "铜币", so the name tells which
    // file was used.
    EXPECT_EQ(mgr.ConfigTables->TbItem().Get(1).Name, "铜币");
    std::string path = (fs::path(overrides) / "ferrowick_tbitem.bytes").string();
    // The first count is for this exact path and the second for any path. Both being 1 shows that
    // no other override was taken.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "[Android] 优先读取持久化配置：" + path), 1);
    EXPECT_EQ(CountLogs(eng::LogType::Log, "优先读取持久化配置"), 1);
    EXPECT_EQ(CountLogs(eng::LogType::Log, "创建持久化配置目录"), 0);  // it already existed
}

// A read error stays limited to its one override: it is logged, and the step still ends without an
// exception.
TEST_F(GameDataMgrConfigTest, UnreadableOverrideIsLoggedAndThePackagedBytesAreUsed) {
    fs::create_directories(fs::path(overrides) / "ferrowick_tbitem.bytes");  // a folder, not a file
    StartPackage();
    auto& mgr = GameDataMgr::Instance();
    Outcome outcome = RunStep(mgr);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(mgr.ConfigTables->TbItem().Get(1).Name, "金币");
    EXPECT_EQ(
        CountLogs(eng::LogType::Error, "GameDataMgr.LoadFromAndroidPersistentAsync 执行异常："), 1);
}

TEST_F(GameDataMgrConfigTest, MalformedOverrideFallsBackToThePackagedTable) {
    Bytes cut = ItemFile("铜币");
    // Without its last 3 bytes the table cannot be read to the end. A cut packaged table fails the
    // whole step, as the next test shows, while a cut override only costs the override.
    cut.resize(cut.size() - 3);
    WriteFile(fs::path(overrides) / "ferrowick_tbitem.bytes", cut);
    StartPackage();
    auto& mgr = GameDataMgr::Instance();
    Outcome outcome = RunStep(mgr);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(mgr.ConfigTables->TbItem().Get(1).Name, "金币");
    std::string path = (fs::path(overrides) / "ferrowick_tbitem.bytes").string();
    EXPECT_EQ(CountLogs(eng::LogType::Error, "[Android] 持久化配置无法解析，改用包内配置：" + path),
              1);
}

// The tables are built one at a time in their fixed order, so everything up to TbRobot is read
// before the missing TbRole is noticed: a cut file among those fails the step in its own place,
// while one after TbRole is never read.
TEST_F(GameDataMgrConfigTest, MissingTableStopsTheStepAfterOneLineNamingIt) {
    // cut names the packaged table shortened by 3 bytes, or is empty for none. failsAt is the
    // table that the logged error must name after "at ".
    struct Case {
        const char* cut;
        const char* failsAt;
    };
    const Case cases[] = {
        {"", "ferrowick_tbrole"},
        {"ferrowick_tbaicharacter", "ferrowick_tbaicharacter"},
        {"ferrowick_tbrobot", "ferrowick_tbrobot"},
        {"ferrowick_tbrolelevel", "ferrowick_tbrole"},
        {"ferrowick_tbuiguide", "ferrowick_tbrole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut: \"" << c.cut << "\"");
        Rebuild(DefaultOptions());  // a fresh engine, package and manager
        // The previous case failed and so kept its cache, which is static and not part of the
        // rebuilt engine.
        GameDataMgr::_preloadedConfigCache.reset();
        // Puts back the table the previous case cut, so that each case has one cut file at most
        // besides the missing TbRole.
        for (auto name : cfg::Tables::kFileNames)
            WriteFile(PackagedFile(std::string(name)), Compiled(std::string(name)));
        fs::remove(PackagedFile("ferrowick_tbrole"));
        if (*c.cut != '\0') {
            Bytes cut = Compiled(c.cut);
            cut.resize(cut.size() - 3);
            WriteFile(PackagedFile(c.cut), cut);
        }
        StartPackage();
        auto& mgr = GameDataMgr::Instance();
        Outcome outcome = RunStep(mgr);
        // A missing table and a cut one end in the same exception text, so the log lines below
        // have to tell them apart.
        EXPECT_NE(outcome.error.find("end of table data"), std::string::npos) << outcome.error;
        EXPECT_EQ(mgr.ConfigTables, nullptr);
        const bool reachedTheMissingOne = std::string(c.failsAt) == "ferrowick_tbrole";
        // The bool converts to 1 or 0 and serves as the expected count. With TbRobot cut the step
        // stops before TbRole, so no line about a missing file may appear. With TbRoleLevel cut,
        // TbRole fails first and one line does.
        EXPECT_EQ(CountLogs(eng::LogType::Error, "Tabrel加载配置表失败："), reachedTheMissingOne);
        EXPECT_EQ(CountLogs(eng::LogType::Error,
                            "Tabrel加载配置表失败：ferrowick_tbrole，预加载缓存中无此文件"),
                  reachedTheMissingOne);
        EXPECT_EQ(CountLogs(eng::LogType::Error, "GameDataMgr.InitConfigAsync 执行异常："), 1);
        EXPECT_EQ(CountLogs(eng::LogType::Error, std::string("at ") + c.failsAt), 1);
        // A failed step keeps its cache.
        EXPECT_NE(GameDataMgr::_preloadedConfigCache, nullptr);
    }
}

// StartPackage is not called, so the cache has no file for any table. One line is expected and not
// one per table, because the step stops at ferrowick_tbaicharacter, the first table built.
TEST_F(GameDataMgrConfigTest, WithoutAPackageTheFirstTableIsMissing) {
    auto& mgr = GameDataMgr::Instance();
    Outcome outcome = RunStep(mgr);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(CountLogs(eng::LogType::Error,
                        "Tabrel加载配置表失败：ferrowick_tbaicharacter，预加载缓存中无此文件"),
              1);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "Tabrel加载配置表失败："), 1);
}

TEST_F(GameDataMgrConfigTest, AddressThatIsNotAPlainNameIsNotLookedForInTheOverrideFolder) {
    // An installed manifest (it could have been downloaded) lists an address that climbs out of
    // the override folder; a file waits where that address would lead.
    fs::path root = dataDir() / "installed";
    fs::path files = root / "Packages/DefaultPackage/files";
    fs::create_directories(files);
    std::vector<eng::AssetEntry> assets;
    auto add = [&](const std::string& address, const std::string& bytes) {
        eng::AssetEntry entry;
        entry.address = address;
        // The path is numbered by position and not taken from the address, so the climbing address
        // has no effect on where the entry's own file is stored.
        entry.path = "Assets/Bundles/Config/" + std::to_string(assets.size()) + ".bytes";
        entry.kind = "text";
        entry.tags = {"Configs"};
        // Hash, file name and size all come from the same bytes, so the entry agrees with the file
        // written below.
        entry.sha256 = eng::Sha256Hex(bytes);
        entry.file = entry.sha256 + ".bytes";
        entry.size = bytes.size();
        std::ofstream(files / entry.file, std::ios::binary) << bytes;
        assets.push_back(entry);
    };
    add("../ferrowick_tbitem", std::string(1, '\0'));
    for (auto name : cfg::Tables::kFileNames) {
        Bytes bytes = Compiled(std::string(name));
        add(std::string(name), std::string(bytes.begin(), bytes.end()));
    }
    // The version is computed from the asset list, so this has to wait until every entry has been
    // added.
    eng::Manifest manifest("DefaultPackage", eng::ComputePackageVersion(assets), assets);
    std::ofstream(root / "Packages/DefaultPackage/manifest.json") << eng::WriteManifest(manifest);
    // "../ferrowick_tbitem" joined to the override folder leads to this file. It holds a valid
    // table with its own name for item 1, so reading it would show in the result.
    WriteFile(fs::path(overrides).parent_path() / "ferrowick_tbitem.bytes", ItemFile("越过"));

    auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
    eng::PackageParameters params;
    // This mode starts from the installed manifest under readOnlyRoot, where the other tests
    // simulate a package from the content folder. That allows an address no file name in Config
    // could produce.
    params.mode = eng::PlayMode::Offline;
    params.readOnlyRoot = root;
    auto op = package.InitializeAsync(params);
    for (int i = 0; i < 5000 && !op->IsDone(); ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(op->Succeeded()) << op->Error();

    auto& mgr = GameDataMgr::Instance();
    Outcome outcome = RunStep(mgr);
    ASSERT_EQ(outcome.error, "");
    // Three signs together: item 1 keeps its packaged name, no override is logged as used, and the
    // odd address is reported in one error line without failing the step.
    EXPECT_EQ(mgr.ConfigTables->TbItem().Get(1).Name, "金币");
    EXPECT_EQ(CountLogs(eng::LogType::Log, "优先读取持久化配置"), 0);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "../ferrowick_tbitem"), 1);
}

}  // namespace
