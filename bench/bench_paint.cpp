// Inner loops of the paint device on a splash-sized floor: stamps, copies and the reduction.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"
#include "engine/paint/paint_device.h"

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
