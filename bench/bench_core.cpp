// Costs of the engine core's hot paths against the plain C++ they replace.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/tasks/task.h"

namespace {

using bench::BenchEngine;
using bench::TempFolder;

// With value fixed at 1, a sink's total equals the number of messages delivered to it.
struct Tick : eng::Message {
    Tick() : Message("Bench.Tick") {}
    int value = 1;
};

struct Sink {
    long total = 0;
    void OnTick(const Tick& t) { total += t.value; }
};

// The argument is the number of receivers. One send counts as that many items, so 8 receivers over
// 1,000 iterations report 8,000 items and the per-delivery rates compare across arguments.
void BusSend(benchmark::State& state) {
    BenchEngine b;
    // Sized in full before any handler is bound, because each binding takes the address of an
    // element and a later reallocation would leave it dangling.
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    for (auto& s : sinks)
        b.engine->Bus().Add<Tick>(ENG_METHOD(&s, &Sink::OnTick));
    Tick tick;
    for (auto _ : state)
        b.engine->Bus().Send(tick);
    benchmark::DoNotOptimize(sinks.front().total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BusSend)->Arg(1)->Arg(8)->Arg(64);

// The same deliveries as direct member calls through a pointer table.
void DirectCalls(benchmark::State& state) {
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<Sink*> targets;
    for (auto& s : sinks)
        targets.push_back(&s);
    Tick tick;
    for (auto _ : state) {
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            (*it)->OnTick(tick);
        // Makes the compiler treat the totals as observed after each pass, so it cannot merge the
        // additions of several iterations into one.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sinks.front().total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DirectCalls)->Arg(1)->Arg(8)->Arg(64);

class EmptyFrame : public eng::Component {
public:
    // Kept out of line and given a compiler barrier, so the call has a body that cannot be
    // optimised away.
    [[gnu::noinline]] void OnFrame() override { benchmark::ClobberMemory(); }
};

// One whole frame (every phase) over 10,000 components with an empty frame hook.
void FrameOver10kComponents(benchmark::State& state) {
    BenchEngine b;
    auto& world = b.engine->World();
    for (int i = 0; i < 10000; ++i)
        world.CreateObject("o").AddComponent<EmptyFrame>();
    // One untimed step first, so work done only on the new components' first frame stays out of
    // the measurement.
    b.engine->Step();
    for (auto _ : state)
        b.engine->Step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(FrameOver10kComponents)->Unit(benchmark::kMicrosecond);

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainEmpty : PlainBase {
    [[gnu::noinline]] void Update() override { benchmark::ClobberMemory(); }
};

// Each object is its own heap allocation reached through a base pointer, so the loop pays for a
// pointer load and a virtual call per item.
void PlainVirtualLoop10k(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < 10000; ++i)
        items.push_back(std::make_unique<PlainEmpty>());
    for (auto _ : state) {
        for (auto& item : items)
            item->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(PlainVirtualLoop10k)->Unit(benchmark::kMicrosecond);

// The loop has no exit and the coroutine holds only a reference to the counter, so the counter
// must outlive every step that can resume it.
eng::Task<> WaitFrames(long& resumed) {
    for (;;) {
        co_await eng::NextFrame();
        ++resumed;
    }
}

// Resuming 10,000 tasks that each wait for the next frame (one frame per iteration).
void Resume10kNextFrameTasks(benchmark::State& state) {
    BenchEngine b;
    long resumed = 0;
    for (int i = 0; i < 10000; ++i)
        WaitFrames(resumed).Forget();
    for (auto _ : state)
        b.engine->Step();
    benchmark::DoNotOptimize(resumed);
    // Uses the counted resumptions rather than iterations times 10,000, so the rate reflects
    // wake-ups that really happened.
    state.SetItemsProcessed(resumed);
}
BENCHMARK(Resume10kNextFrameTasks)->Unit(benchmark::kMicrosecond);

// The frame with nothing in it, as the baseline of the two frame benchmarks.
void EmptyFrameStep(benchmark::State& state) {
    BenchEngine b;
    for (auto _ : state)
        b.engine->Step();
}
BENCHMARK(EmptyFrameStep);

}  // namespace
