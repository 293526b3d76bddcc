// SetInt throughput of the SQLite store against the in-memory one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/sqlite_preferences.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps two benchmark processes running side by side out of each
// other's database folder.
fs::path BenchFolder() {
    return fs::temp_directory_path() / ("ferrowick-bench-prefs-" + std::to_string(getpid()));
}

void SetIntOn(benchmark::State& state, eng::Preferences& prefs) {
    // A handful of keys, rewritten, as the game's flags are.
    const std::string keys[] = {"CombatGuideOver", "ISFirstSettlement", "LS_ShowFps", "GuideStart"};
    // Restarts at 0 on each call, along with the fresh store its callers pass in.
    int i = 0;
    for (auto _ : state) {
        // The mask walks the four keys in turn: i = 5 writes 5 under keys[1]. It must stay one
        // less than the key count, and that count a power of two.
        benchmark::DoNotOptimize(prefs.SetInt(keys[i & 3], i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SetIntMemory(benchmark::State& state) {
    eng::MemoryPreferences prefs;
    SetIntOn(state, prefs);
}
BENCHMARK(BM_SetIntMemory)->UseRealTime();

void BM_SetIntSqlite(benchmark::State& state) {
    const fs::path folder = BenchFolder();
    fs::remove_all(folder);
    {
        // The inner block destroys the store before its folder is removed below.
        eng::SqlitePreferences prefs(folder);
        SetIntOn(state, prefs);
    }
    fs::remove_all(folder);
}
// Wall time, since CPU time would leave out any wait for the disk.
BENCHMARK(BM_SetIntSqlite)->UseRealTime();

}  // namespace
