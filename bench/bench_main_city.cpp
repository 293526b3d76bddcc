// The main city's hot paths, each beside a plain loop doing the same visible work: a scratch
// stamp, a frame of size tweens and a frame of the spinning gacha reel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/InfiniteListToTarget.h"
#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Hotfix/UI/ScratchCard.h"
#include "bench/bench_support.h"
#include "bench/table_rows.h"
#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "tools/tablec/table_access.h"

namespace {

namespace F = cfg::Ferrowick;

// One stamp of radii 43 on a 512 x 256 working copy (a fresh spot each time, the card reset
// once every spot is cleared), against clearing the same ellipse in a plain RGBA array.
void BM_ScratchStamp(benchmark::State& state) {
    bench::BenchEngine be;
    eng::ui::SetScreenSize({512, 256});
    eng::ui::RegisterUiTypes(be.engine->Types());
    eng::GameObject& canvas = be.engine->World().CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    eng::GameObject& area = be.engine->World().CreateObject("Area", &canvas.GetTransform());
    auto& image = area.AddComponent<eng::ui::RawImage>();
    image.Box().SetSizeDelta({512, 256});
    // The coating has the box's 512 x 256 size, so one box unit covers one pixel and the brush
    // needs no rescaling between them.
    auto coating = std::make_shared<eng::ui::CpuTexture>("coating", 512, 256);
    coating->SetPixels(std::vector<std::uint8_t>(512 * 256 * 4, 200));
    image.SetTexture(coating);
    auto& card = area.AddComponent<Hotfix::UI::ScratchCard>();
    card.brushSize = 86;
    card.ResetScratchCard();
    int rx = 0, ry = 0;
    card.GetTextureBrushRadii(rx, ry);
    // The plain loop below has 43 written into it. With other radii the two sides would clear
    // areas of different size and the ratio would mean nothing, so the benchmark stops before it
    // measures.
    if (rx != 43 || ry != 43) {
        state.SkipWithError("the brush is not of radii 43");
        return;
    }
    std::vector<std::pair<int, int>> spots;
    // Centres lie one brush width apart, so neighbouring stamps meet only at their edges. x runs
    // 43, 129, 215, 301, 387, 473 and y runs 43, 129, 215, which gives 18 spots. The last column
    // reaches x = 516 and the last row y = 258, so those stamps are clipped at the border.
    for (int y = 43; y < 256; y += 86)
        for (int x = 43; x < 512; x += 86)
            spots.emplace_back(x, y);
    std::size_t next = 0;
    // The resets are paused and their time taken out of the figure.
    double resetNs = 0;
    // This clock runs beside the library's own timer and PauseTiming does not stop it, which is
    // why the reset time has to be gathered by hand.
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        // The card was reset during setup, so the first reset falls before the 19th stamp, then
        // one comes every 18 stamps.
        if (next == spots.size()) {
            state.PauseTiming();
            const auto r0 = bench::Clock::now();
            card.ResetScratchCard();
            resetNs += std::chrono::duration<double, std::nano>(bench::Clock::now() - r0).count();
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(card.ScratchAt(spots[next].first, spots[next].second));
        ++next;
    }
    // The summed reset time is spread over all the iterations: 1,800 stamps contain 99 resets, and
    // a 1,800th of their total comes off each stamp.
    const double ours = bench::PerIterationNs(t0, state) - resetNs / double(state.iterations());
    std::vector<std::uint8_t> plain(512 * 256 * 4, 200);
    std::size_t rawNext = 0;
    bench::ReportRaw(state, ours, [&] {
        // The plain side wraps round the spots without a reset, because its writes cost the same
        // on a pixel that is already cleared.
        const auto [cx, cy] = spots[rawNext++ % spots.size()];
        const float r2 = 43.f * 43.f;
        for (int dy = -43; dy <= 43; ++dy)
            for (int dx = -43; dx <= 43; ++dx) {
                const int x = cx + dx, y = cy + dy;
                // The second test is the ellipse equation multiplied through by both squared
                // radii, which avoids a division. Offset (43, 0) gives exactly r2 * r2 and is
                // kept, while (43, 1) is dropped. The sums stay below 2^24, so float holds them
                // exactly. The bounds tests come first in effect for clipped stamps: at cx = 473,
                // dx from 39 up is skipped.
                if (x < 0 || y < 0 || x >= 512 || y >= 256 ||
                    r2 * float(dy * dy) + r2 * float(dx * dx) > r2 * r2)
                    continue;
                // Rows are 512 pixels of four bytes, so pixel (43, 43) starts at byte (43 * 512 +
                // 43) * 4 = 88,236.
                std::uint8_t* p = &plain[(std::size_t(y) * 512 + std::size_t(x)) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = 0;
            }
        benchmark::DoNotOptimize(plain.data());
    });
}
BENCHMARK(BM_ScratchStamp);

// 1,000 running size tweens stepped for one frame, against writing the same 1,000 eased sizes.
void BM_SizeTweens1000(benchmark::State& state) {
    bench::BenchEngine be;
    eng::ui::RegisterUiTypes(be.engine->Types());
    eng::GameObject& canvas = be.engine->World().CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    std::vector<eng::ui::RectBox*> boxes;
    for (int i = 0; i < 1000; ++i) {
        eng::GameObject& o = be.engine->World().CreateObject("Pip", &canvas.GetTransform());
        boxes.push_back(&eng::ui::BoxOf(o));
        boxes.back()->SetSizeDelta({0.f, 22.f});
        // Long enough that none ends while measured.
        eng::TweenSize(*boxes.back(), {151.f, 22.f}, 1.0e9f);
    }
    const double dt = 1.0 / 70.0;
    const auto t0 = bench::Clock::now();
    // Only the tween system is stepped, not the whole engine, so other per-frame work stays out of
    // the figure.
    for (auto _ : state)
        be.engine->Tweens().Step(dt, dt);
    const double ours = bench::PerIterationNs(t0, state);
    // Kept outside the lambda so that the plain side's time moves on with each call, as the
    // tweens' time does.
    double elapsed = 0;
    bench::ReportRaw(state, ours, [&] {
        elapsed += dt;
        // All the boxes share a start, a target and a duration, so one eased value serves the
        // whole loop. The start width is 0, which reduces the blend to 151 * e.
        const float e = eng::Ease(eng::EaseKind::OutQuad, float(elapsed / 1.0e9));
        for (eng::ui::RectBox* box : boxes)
            box->SetSizeDelta({151.f * e, 22.f});
    });
}
BENCHMARK(BM_SizeTweens1000);

using bench::Blank;
using bench::TableBytes;

// Lets the benchmark run the reel's frame on its own.
struct ReelFrame : Hotfix::UI::InfiniteListToTarget {
    using InfiniteListToTarget::OnFrame;
};

// One frame of the spinning reel (18 cells on a 1920-unit canvas, its curve, the pointer kicks
// and a recycle with its repaint every few frames), against moving the strip by the same step.
void BM_GachaReelFrame(benchmark::State& state) {
    bench::BenchEngine be;
    auto& types = be.engine->Types();
    eng::ui::RegisterUiTypes(types);
    Hotfix::UI::RegisterMainCityScreenTypes(types);
    std::vector<F::Item> items;
    std::vector<F::GachaPool> pool;
    // Items 1001 to 1018 each get one pool row of equal weight, and rarities cycle through 1, 2,
    // 3. The 18 rows are what the cell count check further down relies on.
    for (int i = 0; i < 18; ++i) {
        auto item = Blank<F::Item>();
        item.Id = 1001 + i;
        item.Name = "皮肤" + std::to_string(i);
        item.Rarity = static_cast<F::ItemRarity>(1 + i % 3);
        item.StackNum = 1;
        items.push_back(item);
        auto row = Blank<F::GachaPool>();
        row.Id = i + 1;
        row.Itemid = item.Id;
        row.Weight = 1;
        pool.push_back(row);
    }
    auto tuning = Blank<F::GameConfig>();
    tuning.Id = 1010;
    tuning.FloatParams = {0.f, 1.f, 3000.f};
    std::map<std::string, std::vector<std::uint8_t>> files{
        {"ferrowick_tbitem", TableBytes(items)},
        {"ferrowick_tbgachapool", TableBytes(pool)},
        {"ferrowick_tbgameconfig", TableBytes(std::vector<F::GameConfig>{tuning})}};
    auto& mgr = Marrowfen::Quillory::GameDataMgr::Instance();
    // A table that is not in the map is served as a single zero byte, so the loader always has
    // something to hand back. The manager owns the result, and assigning it here frees any tables
    // it held before.
    mgr.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& file) {
        auto it = files.find(file);
        return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0} : it->second);
    });

    eng::ui::SetScreenSize({1920, 1080});
    eng::World& world = be.engine->World();
    eng::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    eng::GameObject& root = world.CreateObject("NegoGacha", &canvas.GetTransform());
    // The root stays inactive while the reel is put together, so the reel does not start before
    // its content, template and curve are set.
    root.SetActive(false);
    eng::GameObject& strip = world.CreateObject("Strip", &root.GetTransform());
    eng::ui::RectBox& stripBox = eng::ui::BoxOf(strip);
    stripBox.SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
    eng::GameObject& cell = world.CreateObject("Cell", &root.GetTransform());
    auto& item = cell.AddComponent<Hotfix::UI::ListItem>();
    item.BG = &cell.AddComponent<eng::ui::Image>();
    item.TimeNmae =
        &world.CreateObject("Name", &cell.GetTransform()).AddComponent<eng::ui::Label>();
    cell.SetActive(false);
    auto& reel = root.AddComponent<Hotfix::UI::InfiniteListToTarget>();
    reel.content = &stripBox;
    reel.itemTemplate = &cell;
    // The curve is flat at 1 from time 0 to 1, so it is still evaluated but leaves the speed
    // unscaled.
    reel.speedCurve = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 1.f);
    root.SetActive(true);
    for (int i = 0; i < 5 && !reel.mIsMoving; ++i)
        be.engine->Step();
    // Without this check a reel that failed to start, or that built another number of cells, would
    // be timed as if it were the intended load.
    if (!reel.mIsMoving || reel.mCreateItemCount != 18) {
        state.SkipWithError("the reel did not start");
        return;
    }
    // A spin that never ends while measured.
    reel.mTotalMoveUnit = 1.0e12f;
    // The using declaration only changes access, so this is still a pointer to the base's member
    // and can be called on a reel that is not a ReelFrame.
    auto frame = &ReelFrame::OnFrame;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        (reel.*frame)();
        // Wrapping keeps the distance far below the total set above. It also keeps float steps
        // meaningful: near 1e9 neighbouring floats are 64 apart, and smaller moves would start to
        // vanish.
        if (reel.mCurMoveUnit > 1.0e9f)
            reel.mCurMoveUnit = 0.f;
    }
    const double ours = bench::PerIterationNs(t0, state);
    // Taken after the measured loop, so the plain side moves the strip by a distance the reel
    // really used.
    const float step = reel.mLastStep;
    bench::ReportRaw(state, ours, [&] {
        glm::vec2 p = stripBox.AnchoredPosition();
        p.x -= step;
        stripBox.SetAnchoredPosition(p);
    });
    state.counters["cells"] = reel.mCreateItemCount;
}
BENCHMARK(BM_GachaReelFrame);

}  // namespace
