// The brawl's boxes and pickups: the scatter of a drop among the items on the floor, and one
// frame of a stocked arena, each beside a plain baseline of the same work in the same process
// (`raw_ns` per iteration and `ratio`, ours ÷ raw).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"

namespace {

using bench::BenchEngine;
using bench::PerIterationNs;
using bench::ReportRaw;
using Clock = std::chrono::steady_clock;
namespace Q = Marrowfen::Quillory;

constexpr int kLying = 30;
constexpr int kBoxes = 8;
constexpr int kPickups = 20;

glm::vec3 Spot(int i) {
    const float a = 0.7f * static_cast<float>(i);
    const float r = 0.2f + 0.05f * static_cast<float>(i);
    return {r * std::cos(a), 0.f, r * std::sin(a)};
}

// A drop point among 30 items lying around it: the draws and the overlap tests of one drop.
void BM_GetDropPositionAmongThirtyItems(benchmark::State& state) {
    BenchEngine bench;
    eng::World& world = bench.engine->World();
    Q::CombatLogicSingleton& controller = Q::CombatLogicSingleton::Instance();
    controller.InitializeDropItemsInfo();
    std::vector<glm::vec3> spots;
    for (int i = 0; i < kLying; ++i) {
        eng::GameObject& o = world.CreateObject("Lying");
        o.GetTransform().SetPosition(Spot(i));
        controller.dropItems->emplace_back(&o.GetTransform());
        spots.push_back(Spot(i));
    }
    glm::vec3 sink(0.f);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        sink += controller.GetDropPosition(glm::vec3(0.f), 1.f, 0.3f);
        benchmark::DoNotOptimize(sink);
    }
    const double ours = PerIterationNs(t0, state);
    ReportRaw(state, ours, [&] {
        int near = 0;
        for (const glm::vec3& s : spots)
            near += glm::distance(s, glm::vec3(0.1f, 0.f, 0.2f)) < 0.3f ? 1 : 0;
        benchmark::DoNotOptimize(near);
    });
}
BENCHMARK(BM_GetDropPositionAmongThirtyItems);

// A component that does nothing each frame: the baseline's frame hook.
class Idle : public eng::Component {
public:
    void OnFrame() override { benchmark::ClobberMemory(); }
};

// One frame of eight live boxes (one flashing and shaking) and twenty pickups on the floor,
// beside a frame over as many idle components.
void BM_FrameOfBoxesAndPickups(benchmark::State& state) {
    BenchEngine bench;
    eng::World& world = bench.engine->World();
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    cfg::Ferrowick::CombatItem boxRow(reader);
    boxRow.Properties = {300, 0, 101, 2};
    std::vector<eng::GameObject*> stocked;
    std::vector<Q::CombatBox*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        eng::GameObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(Spot(i) * 20.f);
        o.AddComponent<eng::BoxCollider>();
        auto& renderer = o.AddComponent<eng::MeshRenderer>();
        renderer.materials.emplace_back();
        auto& box = o.AddComponent<Q::CombatBox>();
        box.characterRenderers.emplace_back(&renderer);
        box.InitializeBox(&boxRow);
        boxes.push_back(&box);
        stocked.push_back(&o);
    }
    boxes[0]->OnDamage(1);
    for (int i = 0; i < kPickups; ++i) {
        eng::GameObject& o = world.CreateObject("Pickup");
        o.GetTransform().SetPosition(Spot(i) * 10.f);
        auto& sphere = o.AddComponent<eng::SphereCollider>();
        sphere.SetTrigger(true);
        o.AddComponent<Q::CombatDropItem>();
        stocked.push_back(&o);
    }
    bench.engine->Step(1);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        boxes[0]->OnHit();
        bench.engine->Step(1);
    }
    const double ours = PerIterationNs(t0, state);
    for (eng::GameObject* o : stocked)
        eng::Destroy(*o);
    for (int i = 0; i < kBoxes + kPickups; ++i)
        world.CreateObject("Idle").AddComponent<Idle>();
    bench.engine->Step(1);
    ReportRaw(state, ours, [&] { bench.engine->Step(1); });
}
BENCHMARK(BM_FrameOfBoxesAndPickups);

}  // namespace
