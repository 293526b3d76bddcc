/*
 * Times three kinds of UI work on the CPU: a layout pass with a hit test, measuring a line of
 * text, and building, searching and destroying a screen of widgets. The layout and screen cases
 * each make a headless engine with a fixed step and put their widgets under one canvas. The text
 * case needs only a font.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace {

// Preferences stay in memory and no console or window is used, so runs leave nothing behind for
// each other.
eng::EngineOptions Quiet() {
    eng::EngineOptions o;
    o.memoryPreferences = true;
    o.fixedFrameDelta = 1.0 / 70.0;
    o.console = false;
    o.device.headless = true;
    return o;
}

// 1,000 widgets: 20 rows of 49 buttons under vertical and horizontal groups.
eng::GameObject& BuildTree(eng::World& world) {
    eng::GameObject& root = world.CreateObject("Canvas");
    root.AddComponent<eng::ui::Canvas>();
    root.AddComponent<eng::ui::CanvasHitTester>();
    eng::GameObject& col = world.CreateObject("Col", &root.GetTransform());
    eng::ui::BoxOf(col).StretchOverParent();
    col.AddComponent<eng::ui::VerticalLayout>().spacing = 2;
    // 20 rows and 980 buttons make the 1,000. A row's buttons take 49 * 37 + 48 = 1861 units with
    // spacing, which fits its width of 1900.
    for (int r = 0; r < 20; ++r) {
        eng::GameObject& row = world.CreateObject("Row", &col.GetTransform());
        eng::ui::BoxOf(row).SetSizeDelta({1900, 50});
        row.AddComponent<eng::ui::HorizontalLayout>().spacing = 1;
        for (int c = 0; c < 49; ++c) {
            eng::GameObject& b = world.CreateObject("B", &row.GetTransform());
            eng::ui::BoxOf(b).SetSizeDelta({37, 48});
            b.AddComponent<eng::ui::Image>();
            b.AddComponent<eng::ui::Button>();
        }
    }
    return root;
}

void BM_LayoutAndHitTestPass1000Widgets(benchmark::State& state) {
    eng::Engine engine(Quiet());
    eng::GameObject& root = BuildTree(engine.World());
    engine.Step();
    auto* canvas = root.GetComponent<eng::ui::Canvas>();
    float x = 0;
    for (auto _ : state) {
        // Without the mark, later passes could find nothing to lay out.
        canvas->MarkDirty();
        canvas->RunLayout();
        // Moves one button width per pass, so the test does not hit the same spot each time.
        x = x > 1900 ? 0 : x + 37;
        benchmark::DoNotOptimize(eng::ui::HitTest({x, 540}));
    }
}
BENCHMARK(BM_LayoutAndHitTestPass1000Widgets);

void BM_TextMeasure(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    const std::u32string text =
        eng::ui::DecodeUtf8("碎片不足，无法升级。Victory! 恭喜获得新的皮肤");
    eng::ui::Font font(eng::ui::kDefaultFontPath);
    for (auto _ : state) {
        // Argument 0 empties the cache before every measurement. With 1, only the first one starts
        // cold.
        if (!warm)
            font.ClearCache();
        benchmark::DoNotOptimize(eng::ui::LineWidth(font, text, 32));
    }
}
BENCHMARK(BM_TextMeasure)->Arg(0)->Arg(1);

void BM_Open200WidgetScreen(benchmark::State& state) {
    eng::Engine engine(Quiet());
    eng::GameObject& root = engine.World().CreateObject("Canvas");
    root.AddComponent<eng::ui::Canvas>();
    for (auto _ : state) {
        eng::GameObject* screen;
        {
            // The scope ends the batch before the widgets are looked up.
            eng::BuildBatch batch(engine.World());
            screen = &engine.World().CreateObject("Screen", &root.GetTransform());
            eng::ui::BoxOf(*screen).StretchOverParent();
            for (int i = 0; i < 200; ++i) {
                eng::GameObject& w =
                    engine.World().CreateObject("W" + std::to_string(i), &screen->GetTransform());
                eng::ui::BoxOf(w).SetSizeDelta({40, 40});
                w.AddComponent<eng::ui::Image>();
                if (i % 4 == 0)
                    w.AddComponent<eng::ui::Button>();
            }
        }
        // Bind: resolve every widget by path, as a screen's declarations do.
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(screen->GetTransform().Find("W" + std::to_string(i)));
        // The step completes the destruction inside the timing, so screens do not pile up.
        eng::Destroy(*screen);
        engine.Step();
    }
}
BENCHMARK(BM_Open200WidgetScreen);

}  // namespace
