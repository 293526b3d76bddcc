/*
 * Run builds a headless engine in a temporary folder, wires a paint manager, its share statistics
 * and its pixel reader together, and registers one floor with them. Each frame it then moves the
 * fighters, sends their stamps and probes to the manager and steps the engine once. Every random
 * choice comes from one seeded generator, so adding, removing or reordering a draw changes all
 * that follows it. The counts, device statistics, final shares and frame time come back in
 * Figures, while the Options callbacks look at the running match.
 */
#pragma once

// A whole match's paint load on the splash floor, in one process: six fighters painting for
// `seconds` simulated seconds at 70 frames per second, gradient stamps on, the share measurement
// on the compute path every 2 s and dive probes every 0.1 s. Shared by bench_paint_load, which
// times it, and the paint replay test, which pins its results.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory::PaintLoad {

constexpr int kFps = 70;
constexpr float kFloor = 40.0f;
// Used here just for the last FlatGrid argument, 4 / 2048 or about 0.00195; it sizes no texture in
// this code.
constexpr int kTexture = 2048;
constexpr unsigned kDefaultSeed = 20261227;

struct Options {
    int seconds = 100;
    unsigned seed = kDefaultSeed;
    // Called every 2 simulated seconds with the shares the manager holds then.
    std::function<void(int second, float camp1, float camp2)> onShares;
    // Called once the last frame has run, while the floor still exists.
    std::function<void(const Paintable& floor)> atEnd;
};

// A probe is counted when it is asked and an answer when its callback runs, so answers stays below
// probes if some are still pending after the last frame.
struct Figures {
    long stamps = 0;
    long probes = 0;
    long answers = 0;
    long measurements = 0;
    eng::PaintDeviceStats device;
    float camp1 = 0.0f;
    float camp2 = 0.0f;
    double wallSeconds = 0.0;  // the frames only, not the set-up
};

// The brush is white throughout and its shape lies in alpha alone: 0 is a disc, 2 a wedge that
// widens with v, anything else a full square.
inline eng::TargetPtr MakeBrush(int shape) {
    auto t = eng::RenderTarget::Make(
        {128, 128, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "brush"});
    t->Create();
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i) {
            // Sampled at texel centres: u runs from about -0.496 to 0.496 around the middle, v
            // from about 0.004 to 0.996.
            const float u = (i + 0.5f) / 128 - 0.5f, v = (j + 0.5f) / 128;
            float a = 1.0f;
            if (shape == 0)
                a = std::hypot(u, v - 0.5f) < 0.46f ? 1.0f : 0.0f;
            else if (shape == 2)
                a = std::fabs(u) <= 0.46f * v ? 1.0f : 0.0f;
            const float c[4] = {1, 1, 1, a};
            t->WriteTexel(i, j, c);
        }
    return t;
}

// A fresh folder of its own, so runs side by side never share one.
inline std::filesystem::path MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowick-paint-load-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern must be a mutable string
    // and holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder under " +
                                 std::filesystem::temp_directory_path().string());
    return pattern;
}

inline Figures Run(const Options& opt) {
    using Clock = std::chrono::steady_clock;
    struct Fighter {
        glm::vec3 pos;
        eng::Color color;
        int shape;  // of its bullet splashes
    };
    // Declared before the engine, so the folder goes after the engine has shut down.
    struct RemoveOnExit {
        std::filesystem::path dir;
        ~RemoveOnExit() {
            // The error code keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{MakeTempFolder()};
    const std::filesystem::path& dataDir = cleanup.dir;
    eng::EngineOptions options;
    options.device.dataDir = dataDir.string();
    options.device.readonlyDataDir = (dataDir / "readonly").string();
    options.device.headless = true;
    options.memoryPreferences = true;
    // Simulated time advances by 1/70 s a step however long the step really takes.
    options.fixedFrameDelta = 1.0 / kFps;
    options.console = false;
    eng::Engine engine(options);
    eng::World& world = engine.World();

    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(
        "PaintFloor_Splash_01", kFloor, kFloor, 40, 40, 4.0f / static_cast<float>(kTexture)));
    eng::GameObject& managerObject = world.CreateObject("PaintManager");
    // Stays inactive until the shaders, brushes and references below are all set.
    managerObject.SetActive(false);
    PaintManager& pm = managerObject.AddComponent<PaintManager>();
    auto& stats = managerObject.AddComponent<ColorStatisticsRealTimeWebGL>();
    auto& reader = managerObject.AddComponent<CrossPlatformRTPixelReader>();
    pm.texturePaint = FindPaintShader("TexturePaint");
    pm.extendIslands = FindPaintShader("ExtendIslands");
    pm.PaintShaderConfigs.resize(3);
    for (int s = 0; s < 3; ++s)
        pm.PaintShaderConfigs[s].BrushTexs = {MakeBrush(s)};
    stats._colorCounterShader = FindPaintProgram("ColorCounter");
    stats._validCount = 16384;
    reader._diveColorCheckShader = FindPaintProgram("DiveColorCheck");
    pm.mColorStatistics = eng::Ref<ColorStatisticsRealTimeWebGL>(&stats);
    pm.colorReader = eng::Ref<CrossPlatformRTPixelReader>(&reader);
    managerObject.SetActive(true);

    eng::GameObject& floorObject = world.CreateObject("PaintFloor");
    floorObject.SetLayer(6);
    floorObject.AddComponent<PaintMeshRenderer>().mesh = mesh;
    floorObject.AddComponent<eng::MeshCollider>().SetMesh(mesh);
    Paintable& floor = floorObject.AddComponent<Paintable>();
    floor.PaintId = 1;
    engine.Step();  // the surface registers
    const eng::Color camp1{0.0f, 0.4f, 1.0f, 1.0f}, camp2{1.0f, 0.5f, 0.0f, 1.0f};
    // Needs the floor's mask, so it comes after the step that registers the surface.
    stats.InitResources(floor.GetMask(), camp1, camp2);

    std::mt19937 rng(opt.seed);
    // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a fraction
    // from 0 to just under 1.
    auto uniform = [&rng](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    std::vector<Fighter> fighters;
    // Fighters 0-2 are camp 1 at z = -12 and 3-5 camp 2 at z = 12; k % 3 gives each camp one of
    // every splash shape.
    for (int k = 0; k < 6; ++k)
        fighters.push_back(
            {{uniform(-15, 15), 0, k < 3 ? -12.0f : 12.0f}, k < 3 ? camp1 : camp2, k % 3});
    // Turns a rate per second into odds per frame: 4 a second is 4/70, about 0.057. The four rates
    // below add up to 6.325, so six fighters make about 3795 stamps in 100 s.
    auto chance = [&](float perSecond) { return uniform(0, 1) < perSecond / kFps; };

    Figures out;
    // Leaves the set-up's device work out of the figures.
    PaintService::Current().Device().ResetStats();
    const auto t0 = Clock::now();
    const int frames = opt.seconds * kFps;
    int nextReport = 2;
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t k = 0; k < fighters.size(); ++k) {
            Fighter& f = fighters[k];
            f.pos.x = std::clamp(f.pos.x + uniform(-0.1f, 0.1f), -19.0f, 19.0f);
            f.pos.z = std::clamp(f.pos.z + uniform(-0.1f, 0.1f), -19.0f, 19.0f);
            // One p serves all four kinds of stamp this frame, so a field that a later stamp does
            // not set keeps its earlier value.
            PaintParams p;
            p.PaintId = 1;
            p.PaintColor = f.color;
            p.BrushIndex = static_cast<int>(rng() % 16);
            p.RotationAngle = uniform(0, 360);
            // Angle 0 points along +z and 90 along +x, so a splash lands in the direction of its
            // own rotation.
            auto at = [&](float reach) {
                const float a = glm::radians(p.RotationAngle);
                return glm::vec3(std::clamp(f.pos.x + reach * std::sin(a), -19.5f, 19.5f), 0,
                                 std::clamp(f.pos.z + reach * std::cos(a), -19.5f, 19.5f));
            };
            if (chance(4.0f)) {  // a bullet splash a few metres ahead
                p.ShapeIndex = f.shape;
                p.Position = at(uniform(2, 8));
                p.Radius = 0.9f;
                p.Length = f.shape == 1 ? 2.5f : 3.0f;
                p.Width = f.shape == 1 ? 1.0f : 1.8f;
                pm.UniversalPaint(p), ++out.stamps;
            }
            if (chance(2.0f)) {  // a stroke
                p.ShapeIndex = 1;
                p.Position = f.pos;
                p.Length = 4.0f;
                p.Width = 1.5f;
                pm.UniversalPaint(p), ++out.stamps;
            }
            if (chance(1.0f / 8.0f)) {  // a death
                p.ShapeIndex = 0;
                p.Position = f.pos;
                p.Radius = 3.0f;
                pm.UniversalPaint(p), ++out.stamps;
            }
            if (chance(1.0f / 5.0f)) {  // a dive
                p.ShapeIndex = 0;
                p.Position = f.pos;
                p.Radius = 1.2f;
                pm.UniversalPaint(p), ++out.stamps;
            }
            // 70 / 10 is every 7th frame; 100 s has 7000 frames, hence 1000 rounds of two probes.
            if (k < 2 && frame % (kFps / 10) == 0) {  // two fighters diving: probes
                ++out.probes;
                pm.CheckInColor(f.pos, f.color, [&out](bool) { ++out.answers; });
            }
        }
        // A measurement counts when it was running before the step and has ended after it; one
        // that starts and ends within a single step is missed.
        const bool wasCalculating = stats.IsCalculating();
        engine.Step();
        out.measurements += wasCalculating && !stats.IsCalculating();
        // Frame 139 gives 140 / 70 = 2, the first report; a 5-second run reports at 2 and 4.
        if ((frame + 1) % (2 * kFps) == 0 && (frame + 1) / kFps == nextReport) {
            if (opt.onShares)
                opt.onShares(nextReport, pm.Camp1Ratio(), pm.Camp2Ratio());
            nextReport += 2;
        }
    }
    // Read before atEnd, so that callback's time is left out, though onShares' time is included.
    out.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.device = PaintService::Current().Device().Stats();
    out.camp1 = pm.Camp1Ratio();
    out.camp2 = pm.Camp2Ratio();
    // The floor dies with the engine when Run returns, so the callback must not keep the
    // reference.
    if (opt.atEnd)
        opt.atEnd(floor);
    return out;
}

}  // namespace Marrowfen::Quillory::PaintLoad
