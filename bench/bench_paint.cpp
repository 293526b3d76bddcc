// Inner loops of the paint device on a splash-sized floor: stamps, copies and the reduction.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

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

void Stamp(benchmark::State& state, int graph, float radius, float length, float width) {
    Floor f;
    f.mat->SetInt(PropertyId("_GraphType"), graph);
    f.mat->SetFloat(PropertyId("_Radius"), radius);
    f.mat->SetFloat(PropertyId("_Length"), length);
    f.mat->SetFloat(PropertyId("_Width"), width);
    float x = -15.0f;
    for (auto _ : state) {
        f.mat->SetVector(PropertyId("_PainterPosition"), glm::vec4(x, 0, 3.7f, 0));
        f.mat->SetFloat(PropertyId("_RotationAngle"), x * 11.0f);
        f.device.DrawMesh(*f.mask, *f.mesh, glm::mat4(1.0f), *f.mat);
        x = x > 15.0f ? -15.0f : x + 0.37f;
    }
    state.counters["texels_visited_per_s"] = benchmark::Counter(
        static_cast<double>(f.device.Stats().texelsVisited), benchmark::Counter::kIsRate);
}

void BM_StampCircleDive(benchmark::State& s) {
    Stamp(s, 0, 1.2f, 0, 0);
}
void BM_StampCircleDeath(benchmark::State& s) {
    Stamp(s, 0, 3.0f, 0, 0);
}
void BM_StampRectStroke(benchmark::State& s) {
    Stamp(s, 1, 0, 4.0f, 1.5f);
}
void BM_StampFan(benchmark::State& s) {
    Stamp(s, 1, 0, 6.0f, 3.0f);
}
BENCHMARK(BM_StampCircleDive);
BENCHMARK(BM_StampCircleDeath);
BENCHMARK(BM_StampRectStroke);
BENCHMARK(BM_StampFan);

// A five-step gradient stamp: the fan drawn at 1/5 .. 5/5 of its size.
void BM_StampFanGradient5(benchmark::State& state) {
    Floor f;
    f.mat->SetInt(PropertyId("_GraphType"), 1);
    f.mat->SetVector(PropertyId("_PainterPosition"), glm::vec4(2.0f, 0, 3.7f, 0));
    for (auto _ : state)
        for (int k = 1; k <= 5; ++k) {
            f.mat->SetFloat(PropertyId("_Length"), 6.0f * k / 5);
            f.mat->SetFloat(PropertyId("_Width"), 3.0f * k / 5);
            f.device.DrawMesh(*f.mask, *f.mesh, glm::mat4(1.0f), *f.mat);
        }
    state.counters["texels_visited_per_s"] = benchmark::Counter(
        static_cast<double>(f.device.Stats().texelsVisited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StampFanGradient5);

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
BENCHMARK(BM_MeasureCompute);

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
BENCHMARK(BM_MeasureCpu);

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

// One floor raycast (the probe's ray down onto the paintable layer) on the splash floor.
void BM_FloorRaycast(benchmark::State& state) {
    struct RemoveOnExit {
        ~RemoveOnExit() {
            std::error_code ec;
            std::filesystem::remove_all("/tmp/ferrowick-bench-paint", ec);
        }
    } cleanup;
    eng::EngineOptions options;
    options.device.headless = true;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / 70;
    options.console = false;
    options.device.dataDir = "/tmp/ferrowick-bench-paint";
    options.device.readonlyDataDir = "/tmp/ferrowick-bench-paint/readonly";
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
BENCHMARK(BM_CopyDirtyRect);

void BM_CopyWhole2048(benchmark::State& state) {
    Floor f;
    for (auto _ : state)
        f.device.Blit(*f.mask, *f.support);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 2048 * 8);
}
BENCHMARK(BM_CopyWhole2048);

void BM_Reduce2048To128(benchmark::State& state) {
    Floor f;
    for (auto _ : state)
        f.device.Blit(*f.mask, *f.small);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128 * 128 * 16);
}
BENCHMARK(BM_Reduce2048To128);

}  // namespace
