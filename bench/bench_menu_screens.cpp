// The guide overlay's mask refresh and the name filter, each beside a plain baseline of the same
// work (ratio = ours / raw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/SensitiveWordFilter/FilterText.h"
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"
#include "bench/bench_support.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/texture.h"
#include "register_framework_types.h"

namespace {

using Marrowfen::Quillory::GuideMask;
using Marrowfen::Quillory::SensitiveWordFilter;
namespace FilterText = Marrowfen::Quillory::FilterText;

// One overlay at 1920 x 1080 over a button; each iteration is one full refresh (refill from the
// kept colour array, the hole, the upload), against std::fill of the same bytes.
void BM_GuideMaskRefresh1080p(benchmark::State& state) {
    bench::BenchEngine be;
    eng::Engine& engine = *be.engine;
    // All three sets of types are registered before the first component is added.
    RegisterGameFrameworkTypes(engine.Types());
    eng::ui::RegisterUiTypes(engine.Types());
    Marrowfen::Quillory::RegisterGuideTypes(engine.Types());
    eng::ui::SetScreenSize({1920, 1080});
    eng::World& world = engine.World();
    eng::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    eng::GameObject& target = world.CreateObject("Target", &canvas.GetTransform());
    eng::ui::BoxOf(target).SetSizeDelta({200, 100});
    target.AddComponent<eng::ui::Image>();
    target.AddComponent<eng::ui::Button>();
    eng::GameObject& overlay = world.CreateObject("Overlay", &canvas.GetTransform());
    // The overlay takes its size from the canvas, so the mask has to cover the full screen and not
    // just the button.
    eng::ui::BoxOf(overlay).StretchOverParent();
    overlay.AddComponent<eng::ui::RawImage>();
    auto& mask = overlay.AddComponent<GuideMask>();
    // One frame runs on the new objects before the mask is initialized against the button.
    engine.Step();
    Marrowfen::Quillory::GuideStep step;
    step.targetRect = eng::Ref<eng::ui::RectBox>(&eng::ui::BoxOf(target));
    mask.Initialize(step, [] {});
    // Taken once before the loop. It gives DoNotOptimize something to hold on to and is compared
    // afterwards to show that the pixels were not moved.
    const std::uint8_t* buffer = mask.maskTexture->PixelData();
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        mask.Refresh();
        benchmark::DoNotOptimize(buffer);
    }
    const double ours = bench::PerIterationNs(t0, state);
    // Still the same buffers: nothing was allocated per refresh.
    if (mask.maskTexture->PixelData() != buffer)
        state.SkipWithError("the refresh reallocated the texture");
    // 8,294,400 bytes, allocated outside the lambda so that the baseline times the fill alone.
    std::vector<std::uint8_t> raw(1920u * 1080u * 4u);
    bench::ReportRaw(state, ours, [&raw] {
        std::fill(raw.begin(), raw.end(), std::uint8_t{178});
        benchmark::DoNotOptimize(raw.data());
    });
    // Dividing by 2^20 gives binary megabytes; 8,294,400 bytes would show as about 7.91.
    state.counters["buffers_MB"] =
        double(mask.fullScreenPixels.size() + mask.maskTexture->Pixels().size()) / (1 << 20);
}
BENCHMARK(BM_GuideMaskRefresh1080p)->Unit(benchmark::kMicrosecond);

// Returns the file unchanged, line ends included. If it cannot be opened the result is an empty
// string, and the benchmark then runs with no words loaded.
std::string ShippedList() {
    std::ifstream in(std::string(FERROWICK_SOURCE_DIR) +
                     "/content/Bundles/Text/sensitive_words.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 10,000 made-up words of 3 to 8 letters, mixed Latin and CJK, one per line.
std::string GeneratedList() {
    std::string text;
    // The fixed seed makes the list the same on every run, so figures can be compared.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped because, in a generator that wraps at 2^32, they repeat
        // after very short cycles.
        return seed >> 8;
    };
    for (int i = 0; i < 10000; ++i) {
        const int len = 3 + int(next() % 6);
        std::u16string w;
        // About one unit in three is CJK, from U+4E00 to U+55CF. That range lies below the
        // surrogates, so each unit is a whole character and converts cleanly to UTF-8.
        for (int k = 0; k < len; ++k)
            w.push_back(next() % 3 == 0 ? char16_t(0x4E00 + next() % 2000)
                                        : char16_t('a' + next() % 26));
        text += FilterText::ToUtf8(w) + (i % 7 == 0 ? "\r\n" : "\n");
    }
    return text;
}

const std::string kName = "Varn.Shooter 官方x";  // 16 code units

// The filter's state is shared by the whole process, so it is cleared before loading and again at
// the end. Otherwise one benchmark's words would slow or change the next. Loading happens before
// the clock starts, so only Replace is timed.
void ReplaceWith(benchmark::State& state, const std::string& list) {
    SensitiveWordFilter::ResetForTests();
    SensitiveWordFilter::AddWords(list);
    SensitiveWordFilter::SetIsInited(true);
    const auto t0 = bench::Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(SensitiveWordFilter::Replace(kName));
    const double ours = bench::PerIterationNs(t0, state);
    // The baseline converts the name to UTF-16 and back without looking up a word, so the ratio
    // shows what the matching adds.
    bench::ReportRaw(state, ours, [] {
        benchmark::DoNotOptimize(FilterText::ToUtf8(FilterText::ToUtf16(kName)));
    });
    SensitiveWordFilter::ResetForTests();
}

void BM_FilterReplaceNameShippedList(benchmark::State& state) {
    ReplaceWith(state, ShippedList());
}
BENCHMARK(BM_FilterReplaceNameShippedList);

void BM_FilterReplaceName10000Words(benchmark::State& state) {
    ReplaceWith(state, GeneratedList());
}
BENCHMARK(BM_FilterReplaceName10000Words);

// Loading the 10,000-word list into the trie against only splitting it into trimmed lines.
void BM_FilterLoad10000Words(benchmark::State& state) {
    const std::string list = GeneratedList();
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        // Clearing is part of the measured work. Without it, every iteration after the first would
        // add words that are already there instead of building the trie.
        SensitiveWordFilter::ResetForTests();
        benchmark::DoNotOptimize(SensitiveWordFilter::AddWords(list));
    }
    const double ours = bench::PerIterationNs(t0, state);
    bench::ReportRaw(state, ours, [&list] {
        std::vector<std::u16string> lines;
        const std::u16string all = FilterText::ToUtf16(list);
        std::size_t start = 0;
        // Equality is allowed because substr accepts a start at the very end and gives an empty
        // line, which is dropped. The next start is then past the end and the loop stops.
        while (start <= all.size()) {
            // CR and LF each end a line by themselves, so "ab\r\ncd" splits into "ab", an empty
            // line and "cd". The empty one is filtered out below.
            std::size_t end = all.find_first_of(u"\r\n", start);
            if (end == std::u16string::npos)
                end = all.size();
            std::u16string_view line =
                FilterText::Trim(std::u16string_view(all).substr(start, end - start));
            if (!line.empty())
                lines.emplace_back(line);
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    });
    SensitiveWordFilter::ResetForTests();
}
BENCHMARK(BM_FilterLoad10000Words)->Unit(benchmark::kMillisecond);

}  // namespace
