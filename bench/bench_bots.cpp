// The bots beside plain work in the same run: the condition language beside a plain loop over
// the same fighters' facts; a splash bot's frame step with no timer and with every timer firing
// beside that loop; the position searches beside raw navigation samples at the same points;
// the brawl bot's pickup and box scans beside the raw sphere overlap and the same 1-m rays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AIBrawlController.h"
#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "bench/bot_arena.h"
#include "bench_support.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"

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

namespace B = bot_bench;

// The plain loop of the bot step's baseline: the six fighters' positions, hit points, camps and
// dead flags read once each.
float PlainFactsLoop(const std::vector<std::shared_ptr<B::Q::CharacterSystem>>& fighters,
                     B::Q::CombatCamp own) {
    float sum = 0.f;
    for (const auto& f : fighters) {
        const glm::vec3 p = f->MPlayerView()->GetTransform().Position();
        sum += std::sqrt(glm::dot(p, p)) + static_cast<float>(f->CurHp()) +
               static_cast<float>(f->MCamp == own) + (f->IsDead() ? 1.f : 0.f);
    }
    return sum;
}

// One splash bot's frame step and its `GetInputData`: argument 0 with no timer firing,
// 1 with every timer firing (state, standoff search, target choice, pursuit, dive check).
void BotStep(benchmark::State& state) {
    const bool fire = state.range(0) != 0;
    B::BotArena arena;
    if (!arena.built)
        return state.SkipWithError("the fighters could not be set up");
    B::TimedBot& bot = *arena.bot;
    int mask = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        if (fire)
            bot.FireTimers();
        else
            bot.HoldTimers();
        bot.OnFrame();
        mask ^= bot.GetInputData().NewOptMask;
        benchmark::DoNotOptimize(mask);
    }
    const double ours = bench::PerIterationNs(t0, state);
    state.counters["standoff"] = bot.MCurState() == B::TimedBot::AICombatState::Standoff ? 1 : 0;
    const auto own = arena.Self().MCamp;
    bench::ReportRaw(state, ours, [&] {
        float sum = PlainFactsLoop(arena.fighters, own);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BotStep)->ArgName("timers")->Arg(0)->Arg(1);

// The three position searches beside as many raw `SamplePosition` calls at the points they
// draw from (each search's first try lands on the open floor): argument 0 the standoff
// position around a locked target, 1 the escape position, 2 the next patrol point.
void PositionSearch(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    B::BotArena arena;
    if (!arena.built)
        return state.SkipWithError("the fighters could not be set up");
    B::TimedBot& bot = *arena.bot;
    bot.Lock(arena.fighters[0]);
    glm::vec3 sum(0.f);
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        glm::vec3 p(0.f);
        if (which == 0)
            p = bot.getStandoffPos();
        else if (which == 1)
            p = bot.getEscapePos();
        else
            bot.Patrol(p);
        sum += p;
        benchmark::DoNotOptimize(sum);
    }
    const double ours = bench::PerIterationNs(t0, state);
    // The same distributions drawn from the same source, each point sampled once with the
    // search's own distance.
    eng::Navigation& nav = arena.bench.engine->Navigation();
    const glm::vec3 target = B::kSeats[0];
    const float radius = which == 1 ? 2.f : which == 2 ? 2.f : 1.f;
    bench::ReportRaw(state, ours, [&] {
        namespace P = Marrowfen::Quillory::ProfileServices;
        glm::vec3 p;
        if (which == 0) {
            const float r = P::RandomRange(2.f, 4.f);
            const float a = P::RandomRange(0.f, 6.2831853f);
            p = target + glm::vec3(std::cos(a) * r, 0.f, std::sin(a) * r);
        } else if (which == 1) {
            const float r = P::RandomRange(8.f, 15.f);
            const float a = glm::radians(static_cast<float>(P::RandomRange(0, 8)) * 45.f + 22.5f);
            p = glm::vec3(std::cos(a) * r, 0.f, std::sin(a) * r);
        } else {
            p = glm::vec3(P::RandomRange(6.f, 10.f), 0.f, P::RandomRange(6.f, 10.f));
        }
        const eng::NavSampleHit hit = nav.SamplePosition(p, radius);
        sum += hit.position;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(PositionSearch)->ArgName("standoff_escape_patrol")->Arg(0)->Arg(1)->Arg(2);

// The brawl bot's scans with ten pickups and eight boxes within its 10-m reach (two boxes
// behind a wall within 1 m), beside the raw sphere overlap and the same 1-m rays over the same
// colliders: argument 0 the pickups, 1 the boxes.
struct BrawlScans {
    B::BotArena arena;
    Marrowfen::Quillory::AIBrawlController* bot = nullptr;

    BrawlScans() {
        namespace Q = Marrowfen::Quillory;
        eng::World& world = arena.bench.engine->World();
        eng::GameObject& self = world.CreateObject("BrawlBot");
        self.GetTransform().SetPosition({0.f, 0.f, 0.f});
        bot = &self.AddComponent<Q::AIBrawlController>();
        bot->InitializeInputController(arena.fighters[B::kBotSeat - 1]);
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 0.628f;
            const float r = 3.f + static_cast<float>(i % 4) * 1.5f;
            eng::GameObject& item = world.CreateObject("DropItem");
            item.SetLayer(Q::StaticValue::LAYER_COMBATDROPITEM);
            item.GetTransform().SetPosition({std::cos(a) * r, 0.f, std::sin(a) * r});
            auto& sphere = item.AddComponent<eng::SphereCollider>();
            sphere.SetTrigger(true);
            sphere.SetRadius(0.4f);
            item.AddComponent<Q::CombatDropItem>();
        }
        for (int i = 0; i < 8; ++i) {
            const float a = 0.3f + static_cast<float>(i) * 0.785f;
            const float r = 4.f + static_cast<float>(i % 3) * 2.f;
            eng::GameObject& box = world.CreateObject("Box");
            box.SetLayer(Q::StaticValue::LAYER_COMBATBOX);
            box.GetTransform().SetPosition({std::cos(a) * r, 0.5f, std::sin(a) * r});
            box.AddComponent<eng::BoxCollider>();
            box.AddComponent<Q::CombatBox>();
        }
        eng::GameObject& wall = world.CreateObject("Wall");
        wall.SetLayer(Q::StaticValue::LAYER_MOVEBLOCK);
        wall.GetTransform().SetPosition({0.f, 1.f, -0.8f});
        wall.GetTransform().SetLocalScale({3.f, 2.f, 0.2f});
        wall.AddComponent<eng::BoxCollider>();
        arena.bench.engine->Step();
    }
};

void BrawlScan(benchmark::State& state) {
    namespace Q = Marrowfen::Quillory;
    const bool boxes = state.range(0) != 0;
    BrawlScans scans;
    if (!scans.arena.built)
        return state.SkipWithError("the fighters could not be set up");
    glm::vec3 direction(0.f);
    int locked = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        if (boxes) {
            scans.bot->mLockedCombatBox = {};
            scans.bot->getCombatBox(direction);
            locked += scans.bot->LockedBox() != nullptr ? 1 : 0;
        } else {
            scans.bot->mLockedDropItem = {};
            scans.bot->getDropItem();
            locked += scans.bot->LockedDropItem() != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(locked);
    }
    const double ours = bench::PerIterationNs(t0, state);
    state.counters["locked"] =
        static_cast<double>(locked) / static_cast<double>(state.iterations());
    eng::PhysicsWorld& physics = scans.arena.bench.engine->Physics();
    const int layer =
        boxes ? Q::StaticValue::LAYER_COMBATBOX : Q::StaticValue::LAYER_COMBATDROPITEM;
    const std::uint32_t bit = 1u << layer;
    const glm::vec3 me(0.f);
    bench::ReportRaw(state, ours, [&] {
        float best = std::numeric_limits<float>::max();
        int hits = 0;
        for (eng::Collider* collider : physics.OverlapSphere(
                 me, 10.f, bit, boxes ? eng::TriggerQuery::Ignore : eng::TriggerQuery::Include)) {
            const glm::vec3 v =
                collider->GetTransform().Position() + glm::vec3(0.f, 0.5f, 0.f) - me;
            const float d2 = glm::dot(v, v);
            if (!(d2 < best) || d2 <= 0.f)
                continue;
            if (!physics.Raycast(me, v / std::sqrt(d2), 1.f, ~bit, eng::TriggerQuery::Ignore)) {
                best = d2;
                ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    });
}
BENCHMARK(BrawlScan)->ArgName("boxes")->Arg(0)->Arg(1);

}  // namespace
