// The beginner match's standing bot beside plain work in the same run: one frame of the bot
// (its timers, the target choice over player ids 1 to 6 with three fighters seated, the input
// read) against a loop over the same three positions on local values. Each case reports
// `raw_ns` (per iteration) and `ratio` (ours ÷ plain).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Guide/AIGuideController.h"
#include "bench/bench_support.h"
#include "bench/bot_arena.h"
#include "engine/core/clock.h"

namespace {

namespace Q = Marrowfen::Quillory;
using bench::PerIterationNs;
using bench::ReportRaw;

constexpr int kBotId = 3;
// The bot's row in the bots' benchmark tables: 10-m view, aim offset in [-5, 5] degrees, an even
// chance of locking the weakest enemy.
constexpr int kPersonality = bot_bench::kPersonality;
constexpr float kViewDistance = 10.f;
constexpr float kAimLow = -5.f;
constexpr float kAimHigh = 5.f;
constexpr int kLowestHpRate = 5000;
// A frame longer than the bot's half-second re-arm: every frame makes the target choice.
constexpr double kChoiceDt = 0.6;
// A 70-Hz frame: the choice falls on one frame in 35.
constexpr double kFrameDt = 1.0 / 70.0;

// The player and a team-mate (camp 1) 6 and 6.4 m from the guide bot (camp 2) at the origin.
const std::array<glm::vec3, 3> kPositions = {{{0.f, 0.f, 6.f}, {4.f, 0.f, 5.f}, {0.f, 0.f, 0.f}}};

// Three fighters of the beginner match, the bot among them, as its controller registers them.
struct GuideArena {
    bench::BenchEngine bench;
    bot_bench::SeededRandom random;
    std::vector<std::shared_ptr<Q::CharacterSystem>> fighters;
    Q::AIGuideController* bot = nullptr;
    bool built = true;

    GuideArena() {
        bot_bench::BotArena::InstallTables();
        auto& room = Q::GameDataMgr::Instance().MRoomData();
        auto& controller = Q::CombatLogicSingleton::Instance();
        controller.playState = Q::GamePlayStateType::Guide;
        eng::World& world = bench.engine->World();
        for (int id = 1; id <= 3; ++id) {
            const int role = 1000 + id;
            const auto camp = id == kBotId ? Q::CombatCamp::Camp2 : Q::CombatCamp::Camp1;
            room.AddPlayer(id, role * 1000 + 1, id == kBotId ? kPersonality : 0, 1, {}, camp,
                           "p" + std::to_string(id));
            eng::GameObject& root = world.CreateObject("Role" + std::to_string(role));
            root.GetTransform().SetPosition(kPositions[static_cast<std::size_t>(id - 1)]);
            auto& view = root.AddComponent<Q::PlayerView>();
            Q::InputControllerRef input(std::make_shared<bot_bench::StandingInput>());
            const cfg::Ferrowick::AICharacter* row = nullptr;
            if (id == kBotId) {
                bot = &root.AddComponent<Q::AIGuideController>();
                bot->SetAIInfo(kPersonality);
                row = bot->MAIInfo();
                input = Q::InputControllerRef(bot);
            }
            auto system = std::make_shared<Q::CharacterSystem>();
            if (!system->InitSystem(&view, id, camp, 1, input, row))
                built = false;
            view.SetSystem(system);
            controller.mSystems.Set(id, system);
            fighters.push_back(system);
        }
        bench.engine->Step();
        built = built && bot != nullptr && bot->MAIInfo() != nullptr;
    }
    ~GuideArena() {
        for (auto& f : fighters)
            f->Dispose();
        fighters.clear();
        Q::CombatLogicSingleton::Instance().mSystems.clear();
        Q::GameDataMgr::Instance().ConfigTables.reset();
    }
    GuideArena(const GuideArena&) = delete;
    GuideArena& operator=(const GuideArena&) = delete;
};

// The plain side: the same timers, draws and choice on local values.
struct PlainGuideBot {
    struct Fighter {
        int camp;
        int hp;
        glm::vec3 position;
    };
    std::array<Fighter, 3> fighters = {
        {{1, 1000, kPositions[0]}, {1, 1000, kPositions[1]}, {2, 1000, kPositions[2]}}};
    std::uint32_t seed = 12345u;
    float accumulator = 0.f;
    float timer = 3.f;
    int state = 0;
    int target = -1;
    glm::vec2 aim{0.f};

    std::uint32_t Next() { return seed = seed * 1664525u + 1013904223u; }

    void Choose() {
        const Fighter& self = fighters[kBotId - 1];
        const float offset =
            kAimLow + (kAimHigh - kAimLow) * static_cast<float>(Next() >> 8) / 16777216.f;
        float nearest = 999.f;
        int lowestHp = 9999;
        int nearestAt = -1;
        int lowestAt = -1;
        glm::vec3 dir(0.f);
        for (int i = 0; i < 3; ++i) {
            const Fighter& f = fighters[static_cast<std::size_t>(i)];
            if (f.camp == self.camp || f.hp <= 0)
                continue;
            const glm::vec3 flat(f.position.x - self.position.x, 0.f,
                                 f.position.z - self.position.z);
            const float d = std::sqrt(flat.x * flat.x + flat.z * flat.z);
            if (!(d < nearest))
                continue;
            nearest = d;
            if (d < kViewDistance) {
                const float t = glm::radians(offset);
                const glm::vec3 u = d <= 1e-5f ? glm::vec3(0.f) : flat / d;
                dir = {u.x * std::cos(t) + u.z * std::sin(t), 0.f,
                       -u.x * std::sin(t) + u.z * std::cos(t)};
                if (f.hp < lowestHp) {
                    lowestHp = f.hp;
                    lowestAt = i;
                }
                nearestAt = i;
            }
        }
        const bool weakest = static_cast<int>(Next() % 10000u) < kLowestHpRate;
        target = weakest ? lowestAt : nearestAt;
        aim = target >= 0 ? glm::vec2(dir.x, dir.z) : glm::vec2(0.f);
    }

    void Frame(float dt) {
        accumulator += dt;
        if (accumulator > 0.1f)
            state = 1;
        timer -= dt;
        if (timer < 0.f) {
            if (state != 0)
                timer = 0.5f;
            Choose();
        }
    }

    std::int32_t Mask() const { return glm::dot(aim, aim) >= 1e-10f ? std::int32_t(1) << 23 : 0; }
};

void GuideBotFrame(benchmark::State& state, double dt) {
    GuideArena arena;
    if (!arena.built) {
        state.SkipWithError("the guide bot's fighters could not be set up");
        return;
    }
    eng::Clock& clock = arena.bench.engine->Clock();
    clock.SetMaximumDeltaTime(1.0);  // a long frame is not cut to the usual third of a second
    Q::AIGuideController& bot = *arena.bot;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(dt, dt);
        bot.OnFrame();
        benchmark::DoNotOptimize(bot.GetInputData());
    }
    const double ours = PerIterationNs(t0, state);
    // Past the bot's first 3 s, a choice has locked one of the two enemies in view.
    if (dt * double(state.iterations()) > 3.5 && bot.LockedTargetId() == 0)
        state.SkipWithError("the guide bot never locked a target");
    PlainGuideBot plain;
    const float step = static_cast<float>(dt);
    ReportRaw(state, ours, [&] {
        plain.Frame(step);
        benchmark::DoNotOptimize(plain.aim);
        benchmark::DoNotOptimize(plain.Mask());
    });
}

// Every frame chooses: the bot's costliest frame.
void GuideBotChoiceFrame(benchmark::State& state) {
    GuideBotFrame(state, kChoiceDt);
}
BENCHMARK(GuideBotChoiceFrame);

// The 70-Hz frames of a match: mostly timers and the input read.
void GuideBotMatchFrame(benchmark::State& state) {
    GuideBotFrame(state, kFrameDt);
}
BENCHMARK(GuideBotMatchFrame);

}  // namespace
