// The poison circle's kernel on its 4096² texture: a full execution, one incremental execution
// per frame while the circle shrinks, and a dispatch nobody reads, each beside the plain work
// that bounds it in the same process; the ratios close the output, one a line.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleKernel.h"
#include "engine/paint/compute.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"

namespace {

constexpr int kSize = 4096;
// 4096 / 8 = 512 groups a side, so one dispatch of kGroups x kGroups spans the whole texture in
// groups of 8 x 8 texels.
constexpr int kGroups = kSize / 8;

// Members initialise in declaration order, so `program` must stay ahead of `k`, whose initialiser
// looks the kernel up in it. `inner` keeps the property id, which spares the timed loops a lookup
// by name on every radius change.
struct Circle {
    eng::ProgramPtr program = Marrowfen::Quillory::MakePoisonCircleProgram();
    int k = program->FindKernel("CSMain");
    eng::TargetPtr target;
    int inner = eng::PropertyId("_InnerRadius");

    explicit Circle(float radius) {
        target = eng::RenderTarget::Make(
            {kSize, kSize, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, true, "poison"});
        target->Create();
        program->SetTexture(k, eng::PropertyId("Result"), target);
        program->SetFloat(k, inner, radius);
        program->SetFloat(k, eng::PropertyId("_OuterRadius"), 40.f);
        program->SetFloat(k, eng::PropertyId("_EdgeSoftness"), 5.f);
        program->SetVector(k, eng::PropertyId("_MainColor"), {0.08f, 0.08f, 0.1f, 0.6f});
        program->SetVector(k, eng::PropertyId("_EdgeColor"), {1.f, 1.f, 1.f, 0.85f});
    }
    // The flush belongs to the measured work: a dispatch can stay pending on its target, and
    // without the flush an iteration could end before the kernel has run.
    void Run() {
        program->Dispatch(k, kGroups, kGroups, 1);
        target->Flush();
    }
};

void BM_PoisonFull(benchmark::State& state) {
    Circle c(30.f);
    for (auto _ : state) {
        c.target->Create();  // a fresh target: nothing to go on, every group written
        c.Run();
        benchmark::DoNotOptimize(std::as_const(*c.target).Bytes());
    }
    // Items are texels, 16,777,216 per iteration. The 64-bit iteration count stands first so that
    // the whole product is formed in 64 bits; as an int it would overflow at 128 iterations.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_PoisonFull)->Unit(benchmark::kMillisecond);

void BM_StoreOneColour(benchmark::State& state) {
    // The vector zeroes its 64 MiB here, so the pages are already touched when timing starts.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(kSize) * kSize);
    std::uint32_t colour = 0x99141414u;
    for (auto _ : state) {
        for (auto& t : texels)
            t = colour;
        // Letting the pointer escape and then clobbering memory forces the stores to happen;
        // otherwise the compiler could drop a buffer that is never read.
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
        ++colour;
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_StoreOneColour)->Unit(benchmark::kMillisecond);

// One frame of 1/70 s at 0.2 m/s around `radius`, read each frame.
void Incremental(benchmark::State& state, float radius) {
    Circle c(radius);
    // One run before timing gives the target an image at the starting radius, so the first timed
    // frame already has a predecessor to build on.
    c.Run();
    float r = radius;
    for (auto _ : state) {
        // A step is about 0.00286 m, so the radius falls for about 350 frames before it has lost 1
        // m and jumps back. That one frame moves the edge by the full metre.
        r -= 0.2f / 70.f;
        if (r < radius - 1.f)
            r = radius;  // stays near the figure's radius
        c.program->SetFloat(c.k, c.inner, r);
        c.Run();
    }
}
void BM_PoisonIncremental30(benchmark::State& s) {
    Incremental(s, 30.f);
}
void BM_PoisonIncremental12(benchmark::State& s) {
    Incremental(s, 12.f);
}
void BM_PoisonIncremental5(benchmark::State& s) {
    Incremental(s, 5.f);
}
BENCHMARK(BM_PoisonIncremental30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoisonIncremental12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoisonIncremental5)->Unit(benchmark::kMicrosecond);

void BM_PoisonDeferredDispatch(benchmark::State& state) {
    Circle c(30.f);
    float r = 30.f;
    for (auto _ : state) {
        r -= 1e-4f;
        c.program->SetFloat(c.k, c.inner, r);
        // Calls Dispatch directly because Run would also flush, and the cost wanted here is that
        // of issuing the dispatch alone.
        c.program->Dispatch(c.k, kGroups, kGroups, 1);
    }
    benchmark::DoNotOptimize(c.target->HasPending());
}
BENCHMARK(BM_PoisonDeferredDispatch)->Unit(benchmark::kNanosecond);

// The six bindings copied, as the dispatch's snapshot copies them.
void BM_CopySixBindings(benchmark::State& state) {
    // The circle only lends its target and property id; the bindings below repeat the values its
    // constructor sets, with radius 30.
    Circle c(30.f);
    eng::KernelBindings b;
    b.Set(eng::PropertyId("Result"), eng::TargetRef(c.target));
    b.Set(c.inner, 30.f);
    b.Set(eng::PropertyId("_OuterRadius"), 40.f);
    b.Set(eng::PropertyId("_EdgeSoftness"), 5.f);
    b.Set(eng::PropertyId("_MainColor"), glm::vec4(0.08f, 0.08f, 0.1f, 0.6f));
    b.Set(eng::PropertyId("_EdgeColor"), glm::vec4(1.f, 1.f, 1.f, 0.85f));
    for (auto _ : state) {
        // The copy dies at the end of each iteration, so the time includes allocating and freeing
        // it.
        auto copy = std::make_unique<eng::KernelBindings>(b);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CopySixBindings)->Unit(benchmark::kNanosecond);

// Keeps each benchmark's real time per iteration (microseconds) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> micros;
    // Adjusted time is in the benchmark's own unit, so dividing by the units per second and
    // multiplying by 1e6 gives microseconds: 2 ms becomes 2 / 1e3 * 1e6 = 2000. Aggregates and
    // failed runs are left out, and with repetitions the last one stays.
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
    // Initialize takes the flags it knows out of argv, so whatever remains afterwards is reported
    // as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark that was filtered out or failed has no entry in `micros`, and its ratio is then
    // skipped without a line.
    auto ratio = [&](const std::string& what, const std::string& over, const char* aim) {
        const auto a = reporter.micros.find(what), b = reporter.micros.find(over);
        if (a == reporter.micros.end() || b == reporter.micros.end())
            return;
        std::printf("ratio %-48s %9.4f  (%.3f us / %.3f us; %s)\n", (what + " / " + over).c_str(),
                    a->second / b->second, a->second, b->second, aim);
    };
    std::printf("\n");
    ratio("BM_PoisonFull", "BM_StoreOneColour", "a plain store of one colour");
    for (const char* r : {"30", "12", "5"})
        ratio(std::string("BM_PoisonIncremental") + r, "BM_PoisonFull",
              "full execution; goal at most 0.05");
    ratio("BM_PoisonDeferredDispatch", "BM_CopySixBindings", "a copy of its six bindings");
    // Texels per microsecond equal millions of texels per second: a full run of 10,000 us would
    // print 16,777,216 / 10,000, about 1678.
    if (auto f = reporter.micros.find("BM_PoisonFull"); f != reporter.micros.end())
        std::printf("poison kernel: %.0f Mtexels/s\n", kSize * double(kSize) / f->second);
    return 0;
}
