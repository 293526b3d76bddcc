// The profile's start-up load over a played profile in the SQLite store, one account save, and
// the translation of an assembled text, cold and cached.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "SDK/TimerMgr.h"
#include "engine/core/engine.h"
#include "shipped_tables.h"

namespace {

using Marrowfen::Quillory::GameDataMgr;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The compiled content tables of a build tree, or none.
const Files& ContentFiles() {
    // Read once, on the first call. An empty map means there are no tables to work with, and each
    // benchmark checks for that before it touches TheWorld().
    static const Files files = bench::ShippedTables();
    return files;
}

// An engine over a fresh data folder with the SQLite store and a loaded, played profile.
struct World {
    std::filesystem::path dir;
    std::unique_ptr<eng::Engine> engine;
    // Not owned: it points at the manager's single instance, fetched only once the engine exists.
    GameDataMgr* mgr = nullptr;

    World() {
        dir = std::filesystem::temp_directory_path() /
              ("ferrowick_bench_profile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        eng::EngineOptions options;
        options.device.dataDir = dir.string();
        options.device.readonlyDataDir = (dir / "readonly").string();
        options.device.headless = true;
        // Turns the in-memory store off, so that the loads and saves timed below go to the SQLite
        // one.
        options.memoryPreferences = false;
        options.fixedFrameDelta = 1.0 / 70.0;
        options.console = false;
        engine = std::make_unique<eng::Engine>(options);
        mgr = &GameDataMgr::Instance();
        // A table missing from the map gets a reader over a single zero byte instead of an empty
        // buffer. The bytes of a table that is there are copied, so the shared map stays as it was
        // read.
        mgr->ConfigTables = std::make_unique<const cfg::Tables>([](const std::string& file) {
            auto it = ContentFiles().find(file);
            return cfg::TableByteReader(it == ContentFiles().end() ? std::vector<std::uint8_t>{0}
                                                                   : it->second);
        });
        // Order matters here: the tables are in place first, then the account is set up, and only
        // then do the calls below play on it.
        mgr->InitLanguageSplitIndex();
        mgr->_initializeAccountData();
        // Played: items, claims, boxes and a trial.
        for (int i = 1; i < 40; ++i)
            mgr->AddItem(i, 5);
        for (int i = 0; i < 7; ++i)
            mgr->SignSeven(i);
        for (const auto* row : mgr->ConfigTables->TbReward().DataList())
            mgr->AddCountdownReward(row->Id, false);
        mgr->GetTryUseRoleId();
        mgr->SetTryUseRole();
    }
    ~World() {
        // The engine goes first, so its store is gone before the files under it are deleted. The
        // error_code overload reports a failed removal without throwing; an exception leaving a
        // destructor would end the process.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

World& TheWorld() {
    // One world for all the benchmarks in this file, so each finds the profile as the one before
    // left it.
    static World world;
    return world;
}

void BM_InitializeAccountData(benchmark::State& state) {
    if (ContentFiles().empty()) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    auto& w = TheWorld();
    for (auto _ : state) {
        // Emptied so that each load starts from the same state and not on top of the entries of
        // the last round. The clearing is part of the timed work.
        w.mgr->mKeyTrophyNum.clear();
        w.mgr->_initializeAccountData();
    }
}
BENCHMARK(BM_InitializeAccountData)->Unit(benchmark::kMicrosecond);

void BM_SaveAccountInfo(benchmark::State& state) {
    if (ContentFiles().empty()) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    auto& w = TheWorld();
    // Nothing changes between rounds, so each one saves the same profile.
    for (auto _ : state)
        w.mgr->SaveAccountInfo();
}
BENCHMARK(BM_SaveAccountInfo)->Unit(benchmark::kMicrosecond);

// 20 characters assembled from table keys, so only the piecewise step can translate it.
std::string AssembledText(const GameDataMgr& mgr) {
    std::string text;
    int units = 0;
    for (const auto* row : mgr.ConfigTables->TbLanguage().DataList()) {
        // A CJK character of the basic plane takes three bytes in UTF-8, so the length must divide
        // by three and size / 3 counts the characters: a key of 6 bytes adds 2.
        if (!GameDataMgr::ContainsCjkCharacter(row->Id) || row->Id.size() % 3 != 0)
            continue;
        text += row->Id;
        units += static_cast<int>(row->Id.size() / 3);
        // Keys are added whole, so the text may run past 20: 18 characters and a key of 4 make 22.
        // If the table runs out first, the text is shorter.
        if (units >= 20)
            break;
    }
    return text;
}

void BM_LanguageTextCold(benchmark::State& state) {
    if (ContentFiles().empty()) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    auto& w = TheWorld();
    std::string text = AssembledText(*w.mgr);
    for (auto _ : state) {
        // Rebuilding the index is the price of an empty cache and is kept off the clock. Without
        // it only the first round would be cold.
        state.PauseTiming();
        w.mgr->InitLanguageSplitIndex();  // empties the cache
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.mgr->GetCurLanguageText(text));
    }
}
BENCHMARK(BM_LanguageTextCold)->Unit(benchmark::kMicrosecond);

void BM_LanguageTextCached(benchmark::State& state) {
    if (ContentFiles().empty()) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    auto& w = TheWorld();
    std::string text = AssembledText(*w.mgr);
    // Fills the cache before the loop, so that even the first timed call finds its text there.
    w.mgr->GetCurLanguageText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.mgr->GetCurLanguageText(text));
}
BENCHMARK(BM_LanguageTextCached)->Unit(benchmark::kMicrosecond);

}  // namespace
