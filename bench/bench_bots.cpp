// The bots' condition language beside a plain loop over the same fighters' facts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"
#include "bench_support.h"

namespace {

namespace C = Marrowfen::Quillory::AIConditions;
using Marrowfen::Quillory::CombatCamp;

// Six fighters in two camps, as a match controller's registry answers them.
class SixFighters : public C::FighterSource {
public:
    SixFighters() {
        for (int id = 1; id <= 6; ++id)
            facts_.push_back({id, id <= 3 ? CombatCamp::Camp1 : CombatCamp::Camp2, 300 + id * 50,
                              1000, id == 5,
                              glm::vec3(static_cast<float>(id) * 2.5f - 8.f, 0.f,
                                        static_cast<float>(id % 3) * 3.f)});
    }
    bool Find(int id, C::FighterFacts& out) const override {
        if (id < 1 || id > 6)
            return false;
        out = facts_[static_cast<std::size_t>(id - 1)];
        return true;
    }

private:
    std::vector<C::FighterFacts> facts_;
};

// A three-list group whose first two lists fail late and whose last holds: every list runs.
void ConditionGroupOverSixFighters(benchmark::State& state) {
    Marrowfen::Quillory::ProfileServices::SetRandom([](int a, int) { return a; },
                                                    [](float a, float) { return a; });
    const SixFighters fighters;
    C::Context context;
    fighters.Find(1, context.self);
    context.fighters = &fighters;
    context.viewDistance = 10.f;
    context.skillDistance = 8.f;
    const C::ConditionGroup group =
        C::ParseGroup({"PHPP<9000#EN10>5", "VEN>0#NED>50", "FN10<3#SDN>0#THPP>100"});
    int holds = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        holds += C::IsGroupValid(group, context) ? 1 : 0;
        benchmark::DoNotOptimize(holds);
    }
    const double ours = bench::PerIterationNs(t0, state);
    // The plain loop: the same six fighters' positions, hit points, camps and dead flags read
    // once each and summed.
    bench::ReportRaw(state, ours, [&] {
        float sum = 0.f;
        C::FighterFacts f;
        for (int id = 1; id <= 6; ++id)
            if (fighters.Find(id, f))
                sum += std::sqrt(glm::dot(f.position, f.position)) + static_cast<float>(f.curHp) +
                       static_cast<float>(f.camp == context.self.camp) + (f.dead ? 1.f : 0.f);
        benchmark::DoNotOptimize(sum);
    });
    Marrowfen::Quillory::ProfileServices::SetRandom(nullptr, nullptr);
}
BENCHMARK(ConditionGroupOverSixFighters);

// Parsing one personality's seven columns.
void ParseSevenColumns(benchmark::State& state) {
    const std::vector<std::vector<std::string>> columns = {
        {"PHPP<3000#EN10>0", "PHPP<5000#EN5>1#FN10<1"},
        {"FN5>0#EN5<2", "FN5>1"},
        {"None"},
        {"VEN>0"},
        {"SDN>0", "EN5>1"},
        {"PHPP<4000#NED>5"},
        {"VEN<1#PHPP<7000"}};
    std::size_t items = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state)
        for (const auto& column : columns) {
            items += C::ParseGroup(column).Group.size();
            benchmark::DoNotOptimize(items);
        }
    const double ours = bench::PerIterationNs(t0, state);
    // The plain work: copying the same strings.
    bench::ReportRaw(state, ours, [&] {
        std::size_t bytes = 0;
        for (const auto& column : columns) {
            std::vector<std::string> copy = column;
            bytes += copy.size();
        }
        benchmark::DoNotOptimize(bytes);
    });
}
BENCHMARK(ParseSevenColumns);

}  // namespace
