// The main city's timelines and the trophy fly-in against hand-written loops doing the same work
// on plain values: each benchmark times our path and then, in the same process, the plain work
// for as many iterations, and reports `raw_ns` (per iteration) and `ratio` (ours ÷ plain).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/Guide/TrophyAnimation.h"
#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"
#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "bench/bench_support.h"
#include "engine/anim/ease.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/transform_track.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"

namespace {

using bench::PerIterationNs;
using bench::ReportRaw;
using Clock = std::chrono::steady_clock;
constexpr double kDt = 1.0 / 70.0;

long g_calls = 0;
[[gnu::noinline]] void Hook() {
    benchmark::DoNotOptimize(++g_calls);
}

class BenchPlayer : public eng::TimelinePlayer {
public:
    void Tick() { OnFrame(); }
};

std::shared_ptr<const eng::Timeline> Shipped(eng::Engine& engine, const std::string& name) {
    const auto path =
        std::filesystem::path(FERROWICK_CONTENT_DIR) / "Bundles/Timelines" / (name + ".asset.json");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    auto timeline = std::make_shared<eng::Timeline>();
    const auto error = eng::ReadTimelineFields(
        engine.Types(), eng::OrderedJson::parse(text.str())["fields"], timeline.get());
    if (!error.empty())
        throw std::runtime_error(name + ": " + error);
    return timeline;
}

// ---- 1. One frame of the main city's seven players with their holders ----------------------

void MainCityFrame(benchmark::State& state) {
    bench::BenchEngine b(kDt);
    eng::Engine& engine = *b.engine;
    Marrowfen::Quillory::RegisterHubTimelineTypes(engine.Types());
    using namespace Marrowfen::Quillory;
    struct Spec {
        const char* asset;
        int holder;  // 0 none, 1 camera, 2 screen flow, 3 3D role
    };
    const Spec specs[] = {{"MainCity_Camera", 1},   {"MainCity_Process", 2},
                          {"MainCity_Role3D", 3},   {"MainCity_BG", 0},
                          {"MainCity_MainRise", 0}, {"MainCity_MainLoop", 0},
                          {"MainCity_RoleRise", 0}};
    std::vector<BenchPlayer*> players;
    std::vector<std::shared_ptr<const eng::Timeline>> assets;
    for (const auto& spec : specs) {
        auto asset = Shipped(engine, spec.asset);
        auto& moved = engine.World().CreateObject("Moved");
        auto& object = engine.World().CreateObject(spec.asset);
        auto& player = object.AddComponent<BenchPlayer>();
        if (spec.holder == 1)
            object.AddComponent<MainCityCameraControlTimelineHolder>();
        else if (spec.holder == 2)
            object.AddComponent<MainCityProcessControlTimelineHolder>();
        else if (spec.holder == 3)
            object.AddComponent<Role3DUIControlTimelineHolder>();
        for (const auto& track : asset->tracks)
            if (dynamic_cast<const eng::TransformTrack*>(track.get()) != nullptr)
                player.bindings.push_back({track->name, eng::Ref<eng::GameObject>(&moved)});
        player.extrapolation = eng::TimelineExtrapolation::Loop;
        player.SetAsset(asset);
        player.Play();
        players.push_back(&player);
        assets.push_back(asset);
    }
    engine.Step(20);  // the holders are ready
    eng::Clock& clock = engine.Clock();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(kDt, kDt);
        for (auto* p : players)
            p->Tick();
    }
    const double ours = PerIterationNs(t0, state);

    // The same clip intervals and keys: a hook on each enter and leave, a pose written for each
    // transform clip that is in.
    struct PlainClip {
        double start, end;
        const std::vector<eng::TransformKey>* keys;
        bool in = false;
    };
    struct PlainPlayer {
        double t = 0.0, duration = 0.0;
        std::vector<PlainClip> clips;
        glm::vec3 position{0.f}, scale{1.f};
        glm::quat rotation{1, 0, 0, 0};
    };
    std::vector<PlainPlayer> plain;
    for (std::size_t i = 0; i < players.size(); ++i) {
        PlainPlayer p;
        p.t = players[i]->Time();
        p.duration = assets[i]->Duration();
        for (const auto& track : assets[i]->tracks)
            for (const auto& clip : track->clips) {
                const auto* transform = dynamic_cast<const eng::TransformClip*>(clip.data.get());
                p.clips.push_back({clip.start, clip.End(), transform ? &transform->keys : nullptr});
            }
        plain.push_back(std::move(p));
    }
    ReportRaw(state, ours, [&] {
        for (auto& p : plain) {
            p.t += kDt;
            if (p.t >= p.duration)
                p.t -= p.duration;
            for (auto& c : p.clips) {
                const bool now = c.start <= p.t && p.t < c.end;
                if (now != c.in) {
                    c.in = now;
                    Hook();
                }
                if (now && c.keys != nullptr) {
                    const eng::TransformKey pose = eng::SampleTransformKeys(*c.keys, p.t - c.start);
                    p.position = pose.position;
                    p.rotation = eng::Transform::EulerToQuat(pose.rotation);
                    p.scale = pose.scale;
                }
            }
            benchmark::DoNotOptimize(p.position);
            benchmark::DoNotOptimize(p.rotation);
        }
    });
    state.SetItemsProcessed(state.iterations() * static_cast<long>(players.size()));
}
BENCHMARK(MainCityFrame);

// ---- 2. One frame with 30 trophies flying ----------------------------------------------------

void ThirtyTrophiesFlying(benchmark::State& state) {
    bench::BenchEngine b(kDt);
    eng::Engine& engine = *b.engine;
    eng::ui::RegisterUiTypes(engine.Types());
    auto& canvas = engine.World().CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    auto& holder = engine.World().CreateObject("Holder", &canvas.GetTransform());
    eng::ui::BoxOf(holder).SetAnchors({0, 0}, {1, 1});
    auto& image = engine.World().CreateObject("ImgTrophy", &holder.GetTransform());
    image.AddComponent<eng::ui::Image>();
    image.SetActive(false);
    auto& fly = holder.AddComponent<TrophyAnimation>();
    // Flights long enough to stay in the air for the whole run.
    fly.flyDuration = 1e6f;
    engine.Step();
    // The same frame with the images standing still, for the share the flights themselves add.
    std::vector<eng::GameObject*> standing;
    for (int i = 0; i < 30; ++i) {
        eng::GameObject* still = &engine.World().CreateObject("Still", &holder.GetTransform());
        still->AddComponent<eng::ui::Image>();
        eng::ui::BoxOf(*still).SetSizeDelta({100, 100});
        standing.push_back(still);
    }
    engine.Step();
    const auto idle0 = Clock::now();
    constexpr int kIdleFrames = 2000;
    for (int i = 0; i < kIdleFrames; ++i)
        engine.Step();
    const double idleNs =
        std::chrono::duration<double, std::nano>(Clock::now() - idle0).count() / kIdleFrames;
    for (eng::GameObject* still : standing)
        eng::Destroy(*still);
    engine.Step();
    std::vector<eng::Ref<eng::GameObject>> flying;
    for (int i = 0; i < 30; ++i) {
        eng::GameObject* clone = &engine.World().CreateObject("Trophy", &holder.GetTransform());
        clone->AddComponent<eng::ui::Image>();
        eng::ui::BoxOf(*clone).SetSizeDelta({100, 100});
        eng::ui::BoxOf(*clone).SetAnchoredPosition({10.f * i, 0.f});
        flying.emplace_back(clone);
        fly.FlySingleTrophyAsync(flying.back(), {1700.f, 1000.f, 0.f}, {20.f, 20.f}).Forget();
    }
    engine.Step();
    const auto t0 = Clock::now();
    for (auto _ : state)
        engine.Step();
    const double ours = PerIterationNs(t0, state);

    struct Plain {
        glm::vec3 from, to, at;
        glm::vec2 size;
        float elapsed = 0.f;
    };
    std::vector<Plain> plain;
    for (int i = 0; i < 30; ++i)
        plain.push_back({{10.f * i, 0.f, 0.f}, {1700.f, 1000.f, 0.f}, {}, {100, 100}});
    ReportRaw(state, ours, [&] {
        for (auto& p : plain) {
            p.elapsed += static_cast<float>(kDt);
            const float u = p.elapsed / 1e6f;
            p.at = p.from + (p.to - p.from) * eng::Ease(eng::EaseKind::InOutQuad, u);
            const float t = std::clamp(eng::Ease(eng::EaseKind::InQuad, u), 0.f, 1.f);
            p.size = glm::vec2(100.f) + (glm::vec2(20.f) - glm::vec2(100.f)) * t;
            benchmark::DoNotOptimize(p);
        }
    });
    // A whole engine frame: the idle frame of 30 standing images is most of it.
    state.counters["idle_frame_ns"] = idleNs;
    state.counters["flights_ratio"] = (ours - idleNs) / state.counters["raw_ns"];
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(ThirtyTrophiesFlying);

}  // namespace
