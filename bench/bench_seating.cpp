// Seating a full splash roster (the player and five bots by score window and level rule) and a
// full brawl roster (eight seats on shuffled camps) over the shipped tables and an in-memory
// profile, each beside a plain baseline: the same seats written straight into the roster with
// the same number of random draws.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Logic/UIAutoMatch/SplashMatchMaker.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/BrawlMatchMaker.h"
#include "Other/GameConfig.h"
#include "bench_support.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "shipped_tables.h"

namespace {

namespace Q = Marrowfen::Quillory;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// An engine with the shipped tables, a new account that has seen its first settlement (so the
// splash seats are drawn).
struct Seating {
    bench::BenchEngine engine;
    Files files = bench::ShippedTables();
    Q::GameDataMgr* mgr = nullptr;

    Seating() {
        if (files.empty())
            return;
        mgr = &Q::GameDataMgr::Instance();
        mgr->ConfigTables = std::make_unique<const cfg::Tables>([this](const std::string& file) {
            auto it = files.find(file);
            return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                          : it->second);
        });
        // The tuning asset's camp colours, which every seat takes.
        auto config = std::make_shared<::GameConfig>();
        for (int i = 0; i < 9; ++i)
            config->CampColorAry.push_back(eng::Color{i / 8.f, 0.5f, 0.5f, 1.f});
        config->CampFGColorAry = config->CampColorAry;
        mgr->GameConfig = config;
        mgr->InitLanguageSplitIndex();
        mgr->_initializeAccountData();
        mgr->ResetRoomData();
        mgr->SetInt(Q::StaticValue::LS_ISFirstSettlement, 1);
    }
};

// The baseline: as many seats and draws as the rules make, straight into the roster.
void StraightSeats(Q::GameDataMgr& mgr, int seats, int draws) {
    auto& room = mgr.MRoomData();
    room.ResetData();
    int sum = 0;
    for (int i = 0; i < draws; ++i)
        sum += Q::ProfileServices::RandomRange(0, 8);
    for (int seat = 1; seat <= seats; ++seat)
        room.AddPlayer(seat, 1001001, seat == 1 ? 0 : 1, seat <= seats / 2 ? 1 : -1, {},
                       static_cast<Q::CombatCamp>(1 + (seat + sum) % 8), "seat");
}

// Counts the draws of one seating.
int CountDraws(const std::function<void()>& seat) {
    int draws = 0;
    Q::ProfileServices::SetRandom(
        [&draws](int a, int) {
            ++draws;
            return a;
        },
        [](float a, float) { return a; });
    seat();
    Q::ProfileServices::SetRandom(nullptr, nullptr);
    return draws;
}

void SplashSeating(Q::GameDataMgr& mgr) {
    mgr.MRoomData().ResetData();
    Hotfix::UI::SplashMatchMaker maker;
    maker.RandomCampPair();
    maker.InitLevelWindow();
    maker.ResetPools();
    maker._initMainPlayer();
    maker._initOtherPlayer();
    benchmark::DoNotOptimize(maker.otherAddInfoList.size());
}

void BrawlSeating(Q::GameDataMgr& mgr) {
    mgr.MRoomData().ResetData();
    Hotfix::UI::BrawlMatchMaker maker;
    maker.Init();
    maker.mLocalPlayerSeatId = maker.GetRandomSeat();
    maker.RandomCamp();
    maker.InitLevelWindow();
    maker.RandomSeatdown();
    benchmark::DoNotOptimize(maker.mAddInfoList.size());
}

void Run(benchmark::State& state, int seats, void (*seat)(Q::GameDataMgr&)) {
    Seating world;
    if (world.mgr == nullptr) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    Q::GameDataMgr& mgr = *world.mgr;
    const int draws = CountDraws([&] { seat(mgr); });
    const auto t0 = bench::Clock::now();
    for (auto _ : state)
        seat(mgr);
    const double ours = bench::PerIterationNs(t0, state);
    bench::ReportRaw(state, ours, [&] { StraightSeats(mgr, seats, draws); });
    state.counters["draws"] = draws;
    state.counters["seated"] = static_cast<double>(mgr.MRoomData().InfoDic->size());
}

void BM_SplashSeating(benchmark::State& state) {
    Run(state, 6, &SplashSeating);
}
BENCHMARK(BM_SplashSeating);

void BM_BrawlSeating(benchmark::State& state) {
    Run(state, 8, &BrawlSeating);
}
BENCHMARK(BM_BrawlSeating);

}  // namespace
