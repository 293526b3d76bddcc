// Cost of a flying bullet: one fixed-step flight step (speed, height curve, the step's ray and
// its hit test) against the raw ray over the same segment, in the same process for as many
// iterations; reports `raw_ns`, `ratio` (ours ÷ raw), `allocs_per_step` (goal 0) and the
// raw ray's own `raw_allocs_per_ray`. Then the trigger contacts of a fixed step with 10 and 30
// live bullets against the same step with none, and a fan shot's cone damage against a plain
// loop of its distance and angle tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "bench/arena_support.h"
#include "bench/bench_support.h"
#include "bench/counted_new.h"
#include "engine/anim/curve.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"
#include "engine/physics/physics_world.h"
#include "tools/tablec/table_access.h"

namespace {

using bench::gAllocations;

namespace Q = Marrowfen::Quillory;
namespace F = cfg::Ferrowick;

constexpr float kStep = 0.02f;
constexpr std::uint32_t kRayMask = 256u | 1088u;

// A 40 × 40 m floor, the constant height curve and one bullet flying 1 m above it, brought
// back to the start before it leaves the floor.
struct Flight {
    bench::BenchEngine bench{0.02};
    F::Trajectory row{[] {
        cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
        return F::Trajectory(reader);
    }()};
    Q::KpBulletLogicAgent* bullet = nullptr;

    Flight() {
        eng::World& world = bench.engine->World();
        eng::GameObject& floor = world.CreateObject("Floor");
        floor.SetLayer(6);
        floor.AddComponent<eng::MeshCollider>().SetMesh(
            std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("Floor", 40, 40, 20, 20)));
        eng::GameObject& holder = world.CreateObject("Curves");
        holder.SetActive(false);
        auto& curves = holder.AddComponent<Q::GameAssetsMgr>();
        curves.bulletCurveCfg.assign(2, eng::AnimationCurve({{0.f, 1.f}, {1.f, 1.f}}));
        Q::GameAssetsMgr::Instance = &curves;
        row.Direction = F::BulletDirection::Forward;
        row.HoriSpeed = 25.f;
        eng::GameObject& object = world.CreateObject("Bullet");
        object.SetLayer(3);
        bullet = &object.AddComponent<Q::KpBulletLogicAgent>();
        Restart();
    }
    ~Flight() { Q::GameAssetsMgr::Instance = nullptr; }

    void Restart() {
        bullet->logicPosition = bullet->lastLogicPosition = {0.f, 1.f, -18.f};
        bullet->trajectory = &row;
        bullet->horizontalMoveDirection = {0.f, 0.f, 1.f};
        bullet->curHorizontalSpeed = 25.f;
        bullet->mMaxFlyTime = 1.f;
        bullet->mCurFlyTime = 0.f;
        bullet->mStartY = 1.f;
        bullet->IsAlive = true;
        bullet->hasCollision = false;
    }
};

void FlightStep(benchmark::State& state) {
    Flight f;
    long long allocations = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        if (f.bullet->logicPosition.z > 18.f)
            f.Restart();
        const long long before = gAllocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(f.bullet->UpdateLogicFrame());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    const double ours = bench::PerIterationNs(t0, state);
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    eng::PhysicsWorld& physics = f.bench.engine->Physics();
    float z = -18.f;
    const long long rawBefore = gAllocations.load(std::memory_order_relaxed);
    bench::ReportRaw(state, ours, [&] {
        if (z > 18.f)
            z = -18.f;
        benchmark::DoNotOptimize(physics.Raycast({0.f, 1.f, z}, {0.f, 0.f, 1.f}, 25.f * kStep,
                                                 kRayMask, eng::TriggerQuery::Ignore));
        z += 25.f * kStep;
    });
    // The ray's own share of the step's allocations.
    state.counters["raw_allocs_per_ray"] =
        static_cast<double>(gAllocations.load(std::memory_order_relaxed) - rawBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(FlightStep);

// A fixed step's trigger contacts with N live bullets (argument) over the arena's floor, with
// six fighters' capsules and two blocks, against the same step with no bullet: reports
// `raw_ns` (the empty step), `ratio` and `ns_per_bullet` (the bullets' own share).
struct Contacts {
    bench::BenchEngine bench{0.02};
    std::vector<eng::Transform*> bullets;

    explicit Contacts(int count) {
        eng::World& world = bench.engine->World();
        eng::PhysicsWorld& physics = bench.engine->Physics();
        // Bullets never meet each other.
        physics.SetLayerCollision(3, 3, false);
        eng::GameObject& floor = world.CreateObject("Floor");
        floor.SetLayer(6);
        floor.AddComponent<eng::MeshCollider>().SetMesh(
            std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("Floor", 40, 40, 20, 20)));
        for (int i = 0; i < 6; ++i) {
            eng::GameObject& fighter = world.CreateObject("Fighter");
            fighter.SetLayer(i < 3 ? 8 : 27);
            fighter.GetTransform().SetPosition(
                {-10.f + 4.f * static_cast<float>(i), 0.f, i < 3 ? -6.f : 6.f});
            auto& capsule = fighter.AddComponent<eng::CapsuleCollider>();
            capsule.SetCenter({0.f, 0.5f, 0.f});
            capsule.SetRadius(0.3f);
        }
        for (int i = 0; i < 2; ++i) {
            eng::GameObject& block = world.CreateObject("Block");
            block.SetLayer(26);
            block.GetTransform().SetPosition({i == 0 ? -5.f : 5.f, 0.5f, 0.f});
            block.AddComponent<eng::BoxCollider>();
        }
        for (int i = 0; i < count; ++i) {
            eng::GameObject& object = world.CreateObject("Bullet");
            object.SetLayer(3);
            auto& sphere = object.AddComponent<eng::SphereCollider>();
            sphere.SetTrigger(true);
            sphere.SetRadius(0.2f);
            bullets.push_back(&object.GetTransform());
        }
        Move(0);
    }

    // Every bullet a step further along its own lane, 0.5 m above the floor.
    void Move(long long step) {
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            const float lane = -15.f + static_cast<float>(i % 30);
            const float z =
                -18.f + static_cast<float>((step + static_cast<long long>(i) * 7) % 72) * 0.5f;
            bullets[i]->SetPosition({lane, 0.5f, z});
        }
    }
};

void TriggerContacts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    long long step = 0;
    double ours = 0.0;
    {
        Contacts c(count);
        eng::PhysicsWorld& physics = c.bench.engine->Physics();
        const auto t0 = bench::Clock::now();
        for (auto _ : state) {
            c.Move(++step);
            physics.StepTriggers();
        }
        ours = bench::PerIterationNs(t0, state);
    }
    Contacts empty(0);
    eng::PhysicsWorld& physics = empty.bench.engine->Physics();
    bench::ReportRaw(state, ours, [&] {
        empty.Move(++step);
        physics.StepTriggers();
    });
    state.counters["ns_per_bullet"] =
        count > 0 ? (ours - state.counters["raw_ns"]) / static_cast<double>(count) : 0.0;
}
BENCHMARK(TriggerContacts)->Arg(10)->Arg(30);

using bench::Blank;
using bench::PutRows;
using bench::StandingInput;

// Six fighters of a splash match (seat 1 at the origin facing +z, its two team-mates beside it,
// the three opponents spread ahead, two of them inside a 4-m, 90-degree cone) and a box in the
// cone, with the cone row of a fan shot.
struct Fan {
    bench::BenchEngine bench;
    std::vector<std::shared_ptr<Q::CharacterSystem>> fighters;
    F::Skill skill = Blank<F::Skill>();
    std::vector<glm::vec3> targets;

    Fan() {
        InstallTables();
        auto& room = Q::GameDataMgr::Instance().MRoomData();
        auto& controller = Q::CombatLogicSingleton::Instance();
        controller.playState = Q::GamePlayStateType::Combat;
        const glm::vec3 seats[6] = {{0.f, 0.f, 0.f},  {-2.f, 0.f, 0.f}, {2.f, 0.f, 0.f},
                                    {0.5f, 0.f, 3.f}, {-1.f, 0.f, 4.f}, {6.f, 0.f, 1.f}};
        for (int id = 1; id <= 6; ++id) {
            const int role = 1000 + id;
            const auto camp = id <= 3 ? Q::CombatCamp::Camp1 : Q::CombatCamp::Camp2;
            room.AddPlayer(id, role * 1000 + 1, 0, id <= 3 ? 1 : -1, {}, camp,
                           "p" + std::to_string(id));
            eng::GameObject& root =
                bench.engine->World().CreateObject("Role" + std::to_string(role));
            root.GetTransform().SetPosition(seats[id - 1]);
            auto& view = root.AddComponent<Q::PlayerView>();
            auto system = std::make_shared<Q::CharacterSystem>();
            system->InitSystem(&view, id, camp, room.Find(id)->FactorId,
                               Q::InputControllerRef(std::make_shared<StandingInput>()), nullptr);
            view.SetSystem(system);
            controller.mSystems.Set(id, system);
            fighters.push_back(system);
            if (id > 3)
                targets.push_back(seats[id - 1]);
        }
        eng::GameObject& box = bench.engine->World().CreateObject("Box");
        box.SetLayer(10);
        box.GetTransform().SetPosition({1.f, 0.5f, 2.f});
        box.AddComponent<eng::BoxCollider>();
        box.AddComponent<Q::CombatBox>();
        targets.push_back(box.GetTransform().Position());
        skill.Id = 10041;
        skill.Damagemultipler = 10000;
        skill.FloatParamAry = {4.f, 90.f};
        bench.engine->Step();
    }
    ~Fan() {
        for (auto& f : fighters)
            f->Dispose();
        fighters.clear();
        Q::CombatLogicSingleton::Instance().mSystems.clear();
        Q::GameDataMgr::Instance().ConfigTables.reset();
    }

    static void InstallTables() {
        std::vector<F::Role> roles;
        std::vector<F::RoleLevel> levels;
        for (int role = 1001; role <= 1006; ++role) {
            auto r = Blank<F::Role>();
            r.Id = role;
            roles.push_back(r);
            auto l = Blank<F::RoleLevel>();
            l.Id = role * 1000 + 1;
            l.RoleId = role;
            l.MaxHp = 1000000000;
            l.Atk = 100;
            levels.push_back(l);
        }
        std::map<std::string, std::vector<std::uint8_t>> files;
        PutRows(files, "ferrowick_tbrole", roles);
        PutRows(files, "ferrowick_tbrolelevel", levels);
        Q::GameDataMgr::Instance().ConfigTables =
            std::make_unique<const cfg::Tables>([&files](const std::string& file) {
                auto it = files.find(file);
                return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                              : it->second);
            });
    }
};

// MakeFanDamage over six fighters and a box against a plain loop of the same distance and angle
// tests over the same four positions (`raw_ns`, `ratio`), with the call's allocations.
void FanDamage(benchmark::State& state) {
    Fan fan;
    auto& controller = Q::CombatLogicSingleton::Instance();
    long long allocations = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        controller.MakeFanDamage(1, &fan.skill);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    const double ours = bench::PerIterationNs(t0, state);
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    const glm::vec3 p(0.f);
    const glm::vec3 f(0.f, 0.f, 1.f);
    const glm::vec3 c = p + 1.5f * f;
    const float reach = 4.f;
    const float halfAngle = 90.f * 3.14159265f / 180.f * 0.5f;
    bench::ReportRaw(state, ours, [&] {
        int reached = 0;
        for (const glm::vec3& t : fan.targets) {
            if (glm::dot(c - t, c - t) > reach * reach)
                continue;
            const glm::vec3 d = glm::normalize(t - p);
            if (std::acos(std::clamp(glm::dot(d, f), -1.f, 1.f)) > halfAngle)
                continue;
            ++reached;
        }
        benchmark::DoNotOptimize(reached);
    });
}
BENCHMARK(FanDamage);

}  // namespace
