// Building the configuration from the compiled content, beside a plain copy of the same bytes,
// and the compact-integer read the tables are made of.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"
#include "shipped_tables.h"

namespace {

using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The compiled tables of the build tree this benchmark belongs to.
const Files& ContentFiles() {
    // Loaded on the first call and then shared, so both content benchmarks work on the same bytes
    // and neither reads files in its timed loop.
    static const Files files = bench::ShippedTables();
    return files;
}

std::size_t TotalBytes(const Files& files) {
    std::size_t n = 0;
    for (const auto& [name, bytes] : files) {
        n += bytes.size();
    }
    return n;
}

// Needs one term for each table that should count: a table left out of this sum still costs build
// time but adds nothing to the row rate.
std::size_t RowCount(const cfg::Tables& t) {
    return t.TbAICharacter().DataList().size() + t.TbAttribute().DataList().size() +
           t.TbAudio().DataList().size() + t.TbBuff().DataList().size() +
           t.TbCombatItem().DataList().size() + t.TbEffect().DataList().size() +
           t.TbFirstCombat().DataList().size() + t.TbGachaPool().DataList().size() +
           t.TbGameConfig().DataList().size() + t.TbGift().DataList().size() +
           t.TbItem().DataList().size() + t.TbLanguage().DataList().size() +
           t.TbMall().DataList().size() + t.TbNewSkin().DataList().size() +
           t.TbOutfit().DataList().size() + t.TbRecharge().DataList().size() +
           t.TbReward().DataList().size() + t.TbRewardDistribute().DataList().size() +
           t.TbRewardLib().DataList().size() + t.TbRobot().DataList().size() +
           t.TbRole().DataList().size() + t.TbRoleLevel().DataList().size() +
           t.TbScene().DataList().size() + t.TbShop().DataList().size() +
           t.TbShopRenewalUISchedule().DataList().size() + t.TbSign().DataList().size() +
           t.TbSkill().DataList().size() + t.TbTrajectory().DataList().size() +
           t.TbTrophy().DataList().size() + t.TbUIGuide().DataList().size();
}

void BM_BuildTablesFromContent(benchmark::State& state) {
    const Files& files = ContentFiles();
    if (files.empty()) {
        state.SkipWithError("no compiled tables: build the ferrowick_tables target first");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        // Each iteration builds and destroys a complete configuration. Every file the constructor
        // asks for must be in the map, as at() throws on an unknown name.
        cfg::Tables tables(
            [&](const std::string& name) { return cfg::TableByteReader(files.at(name)); });
        // Runs inside the timed loop, but only adds up sizes. The value of the last iteration is
        // enough, because every iteration builds from the same bytes.
        rows = RowCount(tables);
        benchmark::DoNotOptimize(&tables);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(files)));
    state.counters["bytes"] = static_cast<double>(TotalBytes(files));
    // kIsRate divides the total by the measured time: 1000 rows over 50 iterations in 2 seconds
    // would show as 25000 rows per second.
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildTablesFromContent)->Unit(benchmark::kMicrosecond);

// The same bytes copied into fresh buffers, as the loader's readers do, for the ratio.
void BM_CopyContentBytes(benchmark::State& state) {
    const Files& files = ContentFiles();
    if (files.empty()) {
        state.SkipWithError("no compiled tables: build the ferrowick_tables target first");
        return;
    }
    for (auto _ : state) {
        for (const auto& [name, bytes] : files) {
            // A new vector for each file makes the copy pay for its allocation as well as for its
            // bytes.
            std::vector<std::uint8_t> copy(bytes);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    // Counted exactly as in the build benchmark, so the two bytes-per-second figures can be
    // divided directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(files)));
}
BENCHMARK(BM_CopyContentBytes)->Unit(benchmark::kMicrosecond);

void BM_ReadCompactInts(benchmark::State& state) {
    cfg::TableByteWriter w;
    for (int i = 0; i < 4096; ++i) {
        // The unsigned product wraps at 32 bits and the shift stays within 0 to 31, the range
        // defined for that width. For i = 1 the value is 2654435761 >> 1, which is 1327217880.
        w.WriteInt(i * 2654435761u >> (i % 32));  // a spread of every length
    }
    const auto bytes = w.Bytes();
    for (auto _ : state) {
        // A reader is used up by one pass, so each iteration needs a new one at the start of the
        // bytes.
        cfg::TableByteReader r(bytes);
        std::uint32_t sum = 0;
        while (r.BytesLeft() > 0) {
            // The sum gives every read a use, and being unsigned it may wrap without undefined
            // behaviour.
            sum += r.ReadCompactUint32();
        }
        benchmark::DoNotOptimize(sum);
    }
    // This 4096 is the number of values written above; change the two together or the item rate is
    // off.
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ReadCompactInts);

}  // namespace
