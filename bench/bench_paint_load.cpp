// A whole match's paint load on the splash floor, in one process: six fighters painting for
// 100 simulated seconds at 70 frames per second, gradient stamps on, the share measurement on
// the compute path every 2 s and dive probes every 0.1 s. Prints the shares as they arrive and
// the run's figures against the memory bandwidth measured in the same run.
//
//   bench_paint_load [--seconds N] [--seed N] [--dump DIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace Marrowfen::Quillory;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 70;
constexpr float kFloor = 40.0f;
constexpr int kTexture = 2048;

// Best of five copies of a 256 MiB buffer, in bytes per second (read + write counted).
double MeasureBandwidth() {
    const std::size_t n = std::size_t{256} << 20;
    std::vector<unsigned char> a(n, 1), b(n, 0);
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        std::memcpy(b.data(), a.data(), n);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::min(best, s);
        a[k] = b[n - 1 - k];  // keep the copies observable
    }
    return 2.0 * static_cast<double>(n) / best;
}

eng::TargetPtr MakeBrush(int shape) {
    auto t = eng::RenderTarget::Make(
        {128, 128, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "brush"});
    t->Create();
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i) {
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

struct Fighter {
    glm::vec3 pos;
    eng::Color color;
    int shape;  // of its bullet splashes
};

int Run(int seconds, unsigned seed, const std::string& dump) {
    const auto dataDir = std::filesystem::temp_directory_path() /
                         fmt::format("ferrowick-paint-load-{}", static_cast<long>(seed));
    // Declared before the engine, so the folder goes after the engine has shut down.
    struct RemoveOnExit {
        std::filesystem::path dir;
        ~RemoveOnExit() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dataDir};
    eng::EngineOptions options;
    options.device.dataDir = dataDir.string();
    options.device.readonlyDataDir = (dataDir / "readonly").string();
    options.device.headless = true;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / kFps;
    options.console = false;
    eng::Engine engine(options);
    eng::World& world = engine.World();

    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(
        "PaintFloor_Splash_01", kFloor, kFloor, 40, 40, 4.0f / static_cast<float>(kTexture)));
    eng::GameObject& managerObject = world.CreateObject("PaintManager");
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
    stats.InitResources(floor.GetMask(), camp1, camp2);

    std::mt19937 rng(seed);
    auto uniform = [&rng](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    std::vector<Fighter> fighters;
    for (int k = 0; k < 6; ++k)
        fighters.push_back(
            {{uniform(-15, 15), 0, k < 3 ? -12.0f : 12.0f}, k < 3 ? camp1 : camp2, k % 3});
    auto chance = [&](float perSecond) { return uniform(0, 1) < perSecond / kFps; };

    long stamps = 0, probes = 0, answers = 0, measurements = 0;
    PaintService::Current().Device().ResetStats();
    const auto t0 = Clock::now();
    const int frames = seconds * kFps;
    int nextReport = 2;
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t k = 0; k < fighters.size(); ++k) {
            Fighter& f = fighters[k];
            f.pos.x = std::clamp(f.pos.x + uniform(-0.1f, 0.1f), -19.0f, 19.0f);
            f.pos.z = std::clamp(f.pos.z + uniform(-0.1f, 0.1f), -19.0f, 19.0f);
            PaintParams p;
            p.PaintId = 1;
            p.PaintColor = f.color;
            p.BrushIndex = static_cast<int>(rng() % 16);
            p.RotationAngle = uniform(0, 360);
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
                pm.UniversalPaint(p), ++stamps;
            }
            if (chance(2.0f)) {  // a stroke
                p.ShapeIndex = 1;
                p.Position = f.pos;
                p.Length = 4.0f;
                p.Width = 1.5f;
                pm.UniversalPaint(p), ++stamps;
            }
            if (chance(1.0f / 8.0f)) {  // a death
                p.ShapeIndex = 0;
                p.Position = f.pos;
                p.Radius = 3.0f;
                pm.UniversalPaint(p), ++stamps;
            }
            if (chance(1.0f / 5.0f)) {  // a dive
                p.ShapeIndex = 0;
                p.Position = f.pos;
                p.Radius = 1.2f;
                pm.UniversalPaint(p), ++stamps;
            }
            if (k < 2 && frame % (kFps / 10) == 0) {  // two fighters diving: probes
                ++probes;
                pm.CheckInColor(f.pos, f.color, [&answers](bool) { ++answers; });
            }
        }
        const bool wasCalculating = stats.IsCalculating();
        engine.Step();
        measurements += wasCalculating && !stats.IsCalculating();
        if ((frame + 1) % (2 * kFps) == 0 && (frame + 1) / kFps == nextReport) {
            fmt::print("t={:>3}s  camp1 {:.4f}  camp2 {:.4f}\n", nextReport, pm.Camp1Ratio(),
                       pm.Camp2Ratio());
            nextReport += 2;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const eng::PaintDeviceStats& d = PaintService::Current().Device().Stats();
    const double bandwidth = MeasureBandwidth();
    // Each written texel is read from support and written to mask, copied to support and
    // extended (16 bytes); each measurement reads 4 source texels per 128 x 128 texel and
    // the reduced image once more.
    const double bytes =
        16.0 * static_cast<double>(d.texelsVisited) +
        static_cast<double>(measurements) * (128.0 * 128 * 4 * 4 + 128.0 * 128 * 4);
    const double bound = bytes / bandwidth;
    fmt::print("stamps {}  sub-step draws {}  texels written {}\n", stamps, d.draws,
               d.texelsVisited);
    fmt::print("probes {} answered {}  measurements {}\n", probes, answers, measurements);
    fmt::print("wall {:.3f} s for {} simulated s  ({:.0f} stamps/s)\n", wall, seconds,
               static_cast<double>(stamps) / wall);
    fmt::print("bandwidth {:.2f} GB/s  least bytes {:.3f} GB  bound {:.4f} s  wall/bound {:.1f}\n",
               bandwidth / 1e9, bytes / 1e9, bound, wall / bound);
    if (!dump.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dump, ec);
        std::string error;
        if (!floor.DumpPng(dump, error)) {
            fmt::print(stderr, "bench_paint_load: {}\n", error);
            return 1;
        }
        fmt::print("wrote {}/1_mask.png, 1_support.png, 1_extend.png, 1_uvislands.png\n", dump);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 100;
    unsigned seed = 20261227;
    std::string dump;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--seconds" && k + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++k]));
        else if (a == "--seed" && k + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++k], nullptr, 10));
        else if (a == "--dump" && k + 1 < argc)
            dump = argv[++k];
        else if (a.rfind("--benchmark_", 0) == 0)
            continue;  // the benchmark runner's flags for the other benchmarks
        else {
            fmt::print(stderr, "usage: bench_paint_load [--seconds N] [--seed N] [--dump DIR]\n");
            return 2;
        }
    }
    return Run(seconds, seed, dump);
}
