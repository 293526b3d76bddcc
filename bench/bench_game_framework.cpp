// The framework's per-frame costs: an event-centre send against calling the listeners directly,
// and one timer-manager tick over 1,000 running timers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SDK/Event/EventCenter.h"
#include "SDK/TimerMgr.h"

namespace {

constexpr int kEventId = 10;

struct Listener {
    float sum = 0.f;
    void OnValue(float value) { sum += value; }
};

void BM_EventCenterSend(benchmark::State& state) {
    GameBase::EventCenter center;
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (Listener& l : listeners)
        center.AddListener<float>(kEventId, ENG_METHOD(&l, &Listener::OnValue));
    for (auto _ : state)
        center.SendEvent<float>(kEventId, 1.f);
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventCenterSend)->Arg(1)->Arg(8)->Arg(64);

// The same listeners called in the same order without the centre.
void BM_DirectCalls(benchmark::State& state) {
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    std::vector<Listener*> order;
    for (Listener& l : listeners)
        order.push_back(&l);
    for (auto _ : state) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            (*it)->OnValue(1.f);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(8)->Arg(64);

void BM_TimerMgrTick1000Timers(benchmark::State& state) {
    GameBase::TimerMgr& timers = GameBase::TimerMgr::Instance();
    static float seen = 0.f;
    // The manager lives for the process and the benchmark body runs several times: top it up.
    while (timers.AdmittedTimerCount() + timers.QueuedTimerCount() < 1000)
        timers.AddTimer2(1e9f, [](float left) { seen = left; });
    // One timer is admitted per tick.
    while (timers.QueuedTimerCount() > 0)
        timers.Tick(0.f);
    for (auto _ : state)
        timers.Tick(1.f / 70.f);
    benchmark::DoNotOptimize(seen);
    state.counters["timers"] = timers.AdmittedTimerCount();
    state.SetItemsProcessed(state.iterations() * timers.AdmittedTimerCount());
}
BENCHMARK(BM_TimerMgrTick1000Timers);

}  // namespace
