// Inner loops of the paint device on a splash-sized floor: stamps, copies and the reduction,
// each beside the plain loop that bounds it, run in the same process; the ratios close the
// output, one a line.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/paint/paint_device.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using eng::PropertyId;

// 40 x 40 m floor, 1 m grid, one UV island inset 4 texels on a 2048 target.
struct Floor {
    eng::PaintDevice device;
    std::shared_ptr<eng::Mesh> mesh;
    eng::TargetPtr mask, support, brush, small;
    std::unique_ptr<eng::Material> mat;

    Floor() {
        mesh = std::make_shared<eng::Mesh>(
            eng::Mesh::FlatGrid("splash", 40, 40, 40, 40, 4.0f / 2048.0f));
        mask = Make(2048);
        support = Make(2048);
        small = Make(128);
        brush = Make(128);
        // A round brush of full alpha inside 0.45 of brush space.
        for (int j = 0; j < 128; ++j)
            for (int i = 0; i < 128; ++i) {
                const float d = std::hypot((i + 0.5f) / 128 - 0.5f, (j + 0.5f) / 128 - 0.5f);
                const float a = d < 0.45f ? 1.0f : 0.0f;
                const float c[4] = {1, 1, 1, a};
                brush->WriteTexel(i, j, c);
            }
        mat = std::make_unique<eng::Material>(
            std::make_shared<Marrowfen::Quillory::TexturePaintShader>());
        mat->SetTexture(PropertyId("_MainTex"), support);
        mat->SetTexture(PropertyId("_BrushTex"), brush);
        mat->SetColor(PropertyId("_PainterColor"), {0.9f, 0.2f, 0.1f, 1});
        mat->SetFloat(PropertyId("_Strength"), 1);
        mat->SetFloat(PropertyId("_Hardness"), 1);
        mat->SetFloat(PropertyId("_LengthRatio"), 1);
    }
    static eng::TargetPtr Make(int n) {
        auto t = eng::RenderTarget::Make(
            {n, n, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "t"});
        t->Create();
        return t;
    }
};

// A stamp benchmark's shape: `steps` draws at 1/steps .. steps/steps of its size (a gradient
// stamp), or one; `moving` stamps walk along a row of the floor, turning as they go.
struct Shape {
    int graph;
    float radius, length, width;
    int steps;
    bool moving;
};

// Where the k-th iteration of a moving stamp lands and how it is turned.
struct Place {
    float x, angle;
};

std::vector<Place> Walk() {
    std::vector<Place> walk;
    float x = -15.0f;
    do {
        walk.push_back({x, x * 11.0f});
        x = x > 15.0f ? -15.0f : x + 0.37f;
    } while (x != -15.0f);
    return walk;
}

void SetDraw(Floor& f, const Shape& s, const Place& p, int step) {
    const float k = static_cast<float>(step) / static_cast<float>(s.steps);
    f.mat->SetInt(PropertyId("_GraphType"), s.graph);
    f.mat->SetFloat(PropertyId("_Radius"), s.radius * k);
    f.mat->SetFloat(PropertyId("_Length"), s.length * k);
    f.mat->SetFloat(PropertyId("_Width"), s.width * k);
    f.mat->SetVector(PropertyId("_PainterPosition"),
                     s.moving ? glm::vec4(p.x, 0, 3.7f, 0) : glm::vec4(2.0f, 0, 3.7f, 0));
    f.mat->SetFloat(PropertyId("_RotationAngle"), s.moving ? p.angle : 0.0f);
}

void Stamp(benchmark::State& state, const Shape& s) {
    Floor f;
    const std::vector<Place> walk = Walk();
    std::size_t n = 0;
    for (auto _ : state) {
        for (int step = 1; step <= s.steps; ++step) {
            SetDraw(f, s, walk[n], step);
            f.device.DrawMesh(*f.mask, *f.mesh, glm::mat4(1.0f), *f.mat);
        }
        n = n + 1 == walk.size() ? 0 : n + 1;
    }
    const auto& d = f.device.Stats();
    state.counters["visited_per_draw"] =
        static_cast<double>(d.texelsVisited) / static_cast<double>(d.draws);
    state.counters["spanned_per_draw"] =
        static_cast<double>(d.texelsSpanned) / static_cast<double>(d.draws);
}

// The texels a draw covers, as runs of a row.
struct Run {
    int row, i0, i1;
};

// What each draw of a stamp benchmark covers: drawn once on a clear mask with no support.
std::vector<std::vector<Run>> Covers(const Shape& s) {
    Floor f;
    f.mat->SetTexture(PropertyId("_MainTex"), eng::TargetRef());
    std::vector<std::vector<Run>> covers;
    const std::vector<Place> walk = Walk();
    for (std::size_t n = 0; n < (s.moving ? walk.size() : 1); ++n)
        for (int step = 1; step <= s.steps; ++step) {
            SetDraw(f, s, walk[n], step);
            f.device.DrawMesh(*f.mask, *f.mesh, glm::mat4(1.0f), *f.mat);
            std::vector<Run> runs;
            if (const auto r = f.mask->TakeDirtyRect()) {
                for (int j = r->y0; j < r->y1; ++j)
                    for (int i = r->x0; i < r->x1;) {
                        auto painted = [&](int c) {
                            return f.mask->Bytes()[(static_cast<std::size_t>(j) * 2048 + c) * 4 +
                                                   3] != 0;
                        };
                        if (!painted(i)) {
                            ++i;
                            continue;
                        }
                        int e = i;
                        while (e < r->x1 && painted(e))
                            ++e;
                        runs.push_back({j, i, e});
                        i = e;
                    }
                // Clear again for the next draw.
                for (int j = r->y0; j < r->y1; ++j)
                    std::memset(f.mask->Bytes() + (static_cast<std::size_t>(j) * 2048 + r->x0) * 4,
                                0, static_cast<std::size_t>(r->x1 - r->x0) * 4);
            }
            covers.push_back(std::move(runs));
        }
    return covers;
}

std::size_t Texels(const std::vector<Run>& runs) {
    std::size_t n = 0;
    for (const Run& r : runs)
        n += static_cast<std::size_t>(r.i1 - r.i0);
    return n;
}

// The baseline of a stamp: a plain loop writing the colour over the texels its draws cover.
void Fill(benchmark::State& state, const Shape& s) {
    Floor f;
    const std::vector<std::vector<Run>> covers = Covers(s);
    std::uint32_t colour;
    const std::uint8_t bytes[4] = {230, 51, 26, 255};
    std::memcpy(&colour, bytes, 4);
    auto* texels = reinterpret_cast<std::uint32_t*>(f.mask->Bytes());
    std::size_t n = 0;
    const std::size_t draws = static_cast<std::size_t>(s.steps);
    for (auto _ : state) {
        for (std::size_t d = 0; d < draws; ++d)
            for (const Run& r : covers[n + d])
                std::fill(texels + static_cast<std::size_t>(r.row) * 2048 + r.i0,
                          texels + static_cast<std::size_t>(r.row) * 2048 + r.i1, colour);
        benchmark::ClobberMemory();
        n = n + draws == covers.size() ? 0 : n + draws;
    }
    std::size_t covered = 0;
    for (const auto& c : covers)
        covered += Texels(c);
    state.counters["covered_per_draw"] =
        static_cast<double>(covered) / static_cast<double>(covers.size());
}

// A circle that covers as many texels as the average draw of `s`.
Shape CircleOfEqualArea(const Shape& s) {
    std::size_t sum = 0;
    const auto covers = Covers(s);
    for (const auto& c : covers)
        sum += Texels(c);
    const double want = static_cast<double>(sum) / static_cast<double>(covers.size());
    double lo = 0.05, hi = 10.0;
    for (int k = 0; k < 30; ++k) {
        const double mid = 0.5 * (lo + hi);
        const Shape c{0, static_cast<float>(mid), 0, 0, 1, false};
        (static_cast<double>(Texels(Covers(c)[0])) < want ? lo : hi) = mid;
    }
    return {0, static_cast<float>(0.5 * (lo + hi)), 0, 0, 1, true};
}

// Paint on half the floor, so the measurement and the probe see both outcomes.
void HalfPaint(Floor& f) {
    f.mat->SetInt(PropertyId("_GraphType"), 0);
    f.mat->SetFloat(PropertyId("_Radius"), 20.0f);
    f.mat->SetVector(PropertyId("_PainterPosition"), glm::vec4(-10.0f, 0, 0, 0));
    f.device.DrawMesh(*f.mask, *f.mesh, glm::mat4(1.0f), *f.mat);
}

// The share measurement's work on the compute path: reduce to 128 x 128, then the counting
// kernel over 8 x 8 groups.
void BM_MeasureCompute(benchmark::State& state) {
    Floor f;
    HalfPaint(f);
    eng::ProgramPtr counter = Marrowfen::Quillory::MakeColorCounterProgram();
    const int k = counter->FindKernel("CSMain");
    auto buffer = std::make_shared<eng::DeviceBuffer>(2, 4);
    counter->SetTexture(k, PropertyId("_MainTex"), f.small);
    counter->SetInt(k, PropertyId("_Width"), 128);
    counter->SetInt(k, PropertyId("_Height"), 128);
    counter->SetFloat(k, PropertyId("_ColorThreshold"), 0.293f);
    counter->SetInt(k, PropertyId("_SkipBlackPixel"), 1);
    counter->SetVector(k, PropertyId("_CampAColor"), {0.9f, 0.2f, 0.1f, 1});
    counter->SetVector(k, PropertyId("_CampBColor"), {0.1f, 0.2f, 0.9f, 1});
    counter->SetBuffer(k, PropertyId("_CountBuffer"), buffer);
    for (auto _ : state) {
        f.device.Blit(*f.mask, *f.small);
        std::memset(buffer->Data(), 0, 8);
        counter->Dispatch(k, 8, 8, 1);
        benchmark::DoNotOptimize(buffer->Data()[0]);
    }
}
BENCHMARK(BM_MeasureCompute)->Unit(benchmark::kMicrosecond);

// The CPU path's work: the same reduction, a read into a host image and the count.
void BM_MeasureCpu(benchmark::State& state) {
    Floor f;
    HalfPaint(f);
    eng::HostImage image(128, 128);
    for (auto _ : state) {
        f.device.Blit(*f.mask, *f.small);
        image.ReadPixels(*f.small, {0, 0, 128, 128}, 0, 0);
        int counts[3] = {0, 0, 0};
        for (int t = 0; t < 128 * 128; ++t)
            ++counts[Marrowfen::Quillory::ClassifyPaintTexel(
                image.Bytes() + 4 * t, {0.9f, 0.2f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 1}, 0.293f, true)];
        benchmark::DoNotOptimize(counts[1]);
    }
}
BENCHMARK(BM_MeasureCpu)->Unit(benchmark::kMicrosecond);

// One dive probe on the CPU path: the 3 x 3 block around a texture coordinate.
void BM_ProbeCpu(benchmark::State& state) {
    Floor f;
    HalfPaint(f);
    float u = 0.1f;
    for (auto _ : state) {
        const int x0 = Marrowfen::Quillory::ProbeBlockStart(u, 2048);
        const int y0 = Marrowfen::Quillory::ProbeBlockStart(0.5f, 2048);
        benchmark::DoNotOptimize(
            Marrowfen::Quillory::BlockHasColor(*f.mask, x0, y0, {0.9f, 0.2f, 0.1f, 0}, 0.3f));
        u = u > 0.9f ? 0.1f : u + 0.013f;
    }
}
BENCHMARK(BM_ProbeCpu);

std::filesystem::path TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowick-bench-paint-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder: " + pattern);
    return pattern;
}

// One floor raycast (the probe's ray down onto the paintable layer) on the splash floor.
void BM_FloorRaycast(benchmark::State& state) {
    // A fresh folder of its own, so two runs at once never share one; gone after the engine.
    struct RemoveOnExit {
        std::filesystem::path dir = TempFolder();
        ~RemoveOnExit() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } folder;
    eng::EngineOptions options;
    options.device.headless = true;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / 70;
    options.console = false;
    options.device.dataDir = folder.dir.string();
    options.device.readonlyDataDir = (folder.dir / "readonly").string();
    eng::Engine engine(options);
    eng::PhysicsWorld& physics = engine.Physics();
    auto mesh =
        std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("splash", 40, 40, 40, 40, 4.0f / 2048.0f));
    eng::GameObject& floor = engine.World().CreateObject("PaintFloor");
    floor.SetLayer(6);
    floor.AddComponent<eng::MeshCollider>().SetMesh(mesh);
    float x = -15.0f;
    for (auto _ : state) {
        auto hit = physics.Raycast({x, 2, 3.3f}, {0, -1, 0}, 3.0f, 1u << 6);
        benchmark::DoNotOptimize(hit);
        x = x > 15.0f ? -15.0f : x + 0.37f;
    }
}
BENCHMARK(BM_FloorRaycast);

void BM_CopyDirtyRect(benchmark::State& state) {
    Floor f;
    for (auto _ : state) {
        f.mask->MarkDirty({1000, 1000, 1000 + 153, 1000 + 153});  // a 3 m square of paint
        f.device.Blit(*f.mask, *f.support, nullptr, true);
        f.mask->TakeDirtyRect();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 153 * 153 * 8);
}
BENCHMARK(BM_CopyDirtyRect)->Unit(benchmark::kMicrosecond);

void BM_CopyWhole2048(benchmark::State& state) {
    Floor f;
    for (auto _ : state)
        f.device.Blit(*f.mask, *f.support);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 2048 * 8);
}
BENCHMARK(BM_CopyWhole2048)->Unit(benchmark::kMicrosecond);

// The whole copy's baseline: one memcpy of the same bytes between the same two targets.
void BM_Memcpy2048(benchmark::State& state) {
    Floor f;
    for (auto _ : state) {
        std::memcpy(f.support->Bytes(), f.mask->Bytes(), f.mask->ByteSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 2048 * 8);
}
BENCHMARK(BM_Memcpy2048)->Unit(benchmark::kMicrosecond);

void BM_Reduce2048To128(benchmark::State& state) {
    Floor f;
    for (auto _ : state)
        f.device.Blit(*f.mask, *f.small);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128 * 128 * 16);
}
BENCHMARK(BM_Reduce2048To128)->Unit(benchmark::kMicrosecond);

// The reduction's baseline: a read-only pass over the four source texels of every reduced one.
void BM_ReadSampled2048(benchmark::State& state) {
    Floor f;
    const auto* texels = reinterpret_cast<const std::uint32_t*>(f.mask->Bytes());
    for (auto _ : state) {
        std::uint32_t acc = 0;
        for (int j = 0; j < 128; ++j) {
            const std::uint32_t* r0 = texels + static_cast<std::size_t>(16 * j + 7) * 2048;
            const std::uint32_t* r1 = r0 + 2048;
            for (int i = 0; i < 128; ++i)
                acc ^= r0[16 * i + 7] ^ r0[16 * i + 8] ^ r1[16 * i + 7] ^ r1[16 * i + 8];
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128 * 128 * 16);
}
BENCHMARK(BM_ReadSampled2048)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration (microseconds) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, as the library's own reporter does by default.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> micros;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                micros[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
    }
};

}  // namespace

int main(int argc, char** argv) {
    struct Named {
        const char* name;
        Shape shape;
    };
    const Named stamps[] = {
        {"circle r=1.2 m (dive)", {0, 1.2f, 0, 0, 1, true}},
        {"circle r=3 m (death splash)", {0, 3.0f, 0, 0, 1, true}},
        {"rectangle 4 x 1.5 m (stroke)", {1, 0, 4.0f, 1.5f, 1, true}},
        {"fan 6 x 3 m", {1, 0, 6.0f, 3.0f, 1, true}},
        {"fan 6 x 3 m, five gradient steps", {1, 0, 6.0f, 3.0f, 5, false}},
    };
    for (const Named& n : stamps) {
        const Shape s = n.shape;
        benchmark::RegisterBenchmark((std::string("stamp ") + n.name).c_str(),
                                     [s](benchmark::State& st) { Stamp(st, s); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("fill ") + n.name).c_str(),
                                     [s](benchmark::State& st) { Fill(st, s); })
            ->Unit(benchmark::kMicrosecond);
    }
    const char* equalArea[] = {"rectangle 4 x 1.5 m (stroke)", "fan 6 x 3 m"};
    for (int k = 0; k < 2; ++k) {
        const Shape c = CircleOfEqualArea(stamps[2 + k].shape);
        benchmark::RegisterBenchmark(
            (std::string("stamp circle covering a ") + equalArea[k]).c_str(),
            [c](benchmark::State& st) { Stamp(st, c); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const std::string& what, const std::string& over, const char* aim) {
        const auto a = reporter.micros.find(what), b = reporter.micros.find(over);
        if (a == reporter.micros.end() || b == reporter.micros.end())
            return;
        std::printf("ratio %-52s %7.2f  (%.1f us / %.1f us; %s)\n", (what + " / " + over).c_str(),
                    a->second / b->second, a->second, b->second, aim);
    };
    std::printf("\n");
    for (const Named& n : stamps)
        ratio(std::string("stamp ") + n.name, std::string("fill ") + n.name,
              "plain fill of its texels");
    for (const char* e : equalArea)
        ratio(std::string("stamp ") + e, std::string("stamp circle covering a ") + e,
              "circle of equal covered area");
    ratio("BM_CopyWhole2048", "BM_Memcpy2048", "memcpy of the same bytes");
    ratio("BM_Reduce2048To128", "BM_ReadSampled2048", "read-only pass over its samples");
    return 0;
}
