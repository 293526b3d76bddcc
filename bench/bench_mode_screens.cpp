// Opening mode selection, the two match-making screens and the settlement through the screen
// manager (from the open message until the manager reports it open, the templates kept
// loaded), each beside the very same template opened under a plain screen class, which
// instantiates and binds it and does nothing else (ratio = ours / raw). Over the shipped
// tables, so the brawl screen seats its eight fighters on open as in a game.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/SettlementData.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "bench/shipped_tables.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace fs = std::filesystem;

namespace {

namespace Q = Marrowfen::Quillory;
namespace Ev = Q::UIEventDefine;

// The same templates under plain screen classes.
class UIBenchSelectCombatMode : public KpTinyGameGUI::Runtime::UIScreen {};
class UIBenchAutoMatch : public KpTinyGameGUI::Runtime::UIScreen {};
class UIBenchBrawlMatch : public KpTinyGameGUI::Runtime::UIScreen {};
class UIBenchSettlement : public KpTinyGameGUI::Runtime::UIScreen {};

struct Screen {
    const char* real;
    const char* plain;
};
// All declared for the main city here, so one manager opens them all.
constexpr Screen kScreens[] = {
    {"UISelectCombatMode", "UIBenchSelectCombatMode"},
    {"UIAutoMatch", "UIBenchAutoMatch"},
    {"UIBrawlMatch", "UIBenchBrawlMatch"},
    {"UISettlement", "UIBenchSettlement"},
};

void WriteContent(const fs::path& content) {
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    fs::create_directories(content / "Bundles/UI/Generated");
    bench::Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    bench::Write(content / "Resources/GameConfig.asset.json",
                 bench::Read(shipped / "Resources/GameConfig.asset.json"));
    std::string rows;
    for (const Screen& s : kScreens)
        for (const char* name : {s.real, s.plain})
            rows += fmt::format(
                R"({}{{"TypeName": "{}", "FullTypeName": "Hotfix.UI.{}", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 90}})",
                rows.empty() ? "" : ",\n", name, name);
    bench::Write(content / "Resources/UIAttributeConfig.asset.json",
                 R"({"type": "UIAttributeConfig", "fields": {"dataList": [)" + rows + "]}}");
    for (const char* file :
         {"Anim_Mode02Unlock.animgraph.json", "Anim_Mode02UnlockGlow.animclip.json"})
        bench::Write(content / "Bundles/UI/Anim" / file,
                     bench::Read(shipped / "Bundles/UI/Anim" / file));
    // The seats' and sides' sprites as the interface's generator made them for a build tree.
    for (const char* preset : {"release", "test"}) {
        const fs::path made =
            fs::path(FERROWICK_SOURCE_DIR) / "build" / preset / "uigen/Bundles/UI/Generated";
        if (!fs::exists(made))
            continue;
        for (const auto& entry : fs::directory_iterator(made)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with("Spr_Match_") || file.starts_with("Spr_Brawl_SelfFlag_Camp"))
                fs::copy_file(entry.path(), content / "Bundles/UI/Generated" / file,
                              fs::copy_options::overwrite_existing);
        }
        break;
    }
    const fs::path prefabs = "Bundles/UI/Prefabs";
    for (const char* name : {"SeatItem", "BrawSeatItem"})
        bench::Write(content / prefabs / (std::string(name) + ".template.json"),
                     bench::Read(shipped / prefabs / (std::string(name) + ".template.json")));
    for (const Screen& s : kScreens) {
        const std::string text =
            bench::Read(shipped / prefabs / (std::string(s.real) + ".template.json"));
        bench::Write(content / prefabs / (std::string(s.real) + ".template.json"), text);
        bench::Write(content / prefabs / (std::string(s.plain) + ".template.json"),
                     bench::AsPlain(text, s.real, s.plain));
    }
}

// A won splash match's record, which the settlement shares.
eng::AnyRef Param(const Screen& s) {
    if (std::string(s.real) != "UISettlement")
        return eng::AnyRef::Empty();
    auto record = std::make_shared<Q::SettlementData>();
    record->IsWin = true;
    record->ItemId = 1;
    record->ItemNum = 10;
    record->TrophyNum = 10;
    return eng::AnyRef::Share(record);
}

// Opens `name` until the manager has it open, then closes it with the frame that destroys it;
// the frames the open took, or -1.
int OpenAndClose(eng::Engine& engine, Q::UIMgr& mgr, const char* name, eng::AnyRef param) {
    const eng::TypeInfo* type = bench::ScreenType(engine, name);
    const int frames = bench::OpenUntil(
        engine, mgr, type, std::move(param), [] { return true; }, 240);
    Ev::CloseUI::SendEventMessage(type, eng::AnyRef::Empty());
    engine.Step();
    return frames >= 0 && !mgr.IsUIOpen(type) ? frames : -1;
}

void OpenScreen(benchmark::State& state, const Screen& screen) {
    const auto tables = bench::ShippedTables();
    if (tables.empty()) {
        state.SkipWithError("no compiled content tables in build/");
        return;
    }
    bench::WithPackage(
        state, "mode-screens", WriteContent,
        [](eng::TypeRegistry& types) {
            types.Register<UIBenchSelectCombatMode>("Hotfix.UI.UIBenchSelectCombatMode");
            types.Register<UIBenchAutoMatch>("Hotfix.UI.UIBenchAutoMatch");
            types.Register<UIBenchBrawlMatch>("Hotfix.UI.UIBenchBrawlMatch");
            types.Register<UIBenchSettlement>("Hotfix.UI.UIBenchSettlement");
        },
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);
            bench::ServeTables(tables);
            auto& data = Q::GameDataMgr::Instance();
            data.ResetRoomData();
            // Every guide done and a settlement seen: no guide overlay, the splash seats drawn.
            for (const char* key :
                 {"GuideStart", "GuideChangeName", "MainCityOpenMatch", "GuideSelectCombatMode",
                  "GuideSettlement", "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole",
                  "GuideRole", "CombatGuideOver"})
                engine.Prefs().SetInt(key, 1);
            data.SetInt(Q::StaticValue::LS_ISFirstSettlement, 1);
            bench::WithScreenManager(engine, [&](Q::UIMgr& mgr) {
                const int frames = OpenAndClose(engine, mgr, screen.real, Param(screen));
                if (frames < 0 || OpenAndClose(engine, mgr, screen.plain, Param(screen)) < 0) {
                    state.SkipWithError(
                        fmt::format("{} did not open and close", screen.real).c_str());
                    return;
                }
                state.counters["frames"] = frames;
                const auto t0 = bench::Clock::now();
                for (auto _ : state)
                    benchmark::DoNotOptimize(OpenAndClose(engine, mgr, screen.real, Param(screen)));
                bench::ReportRaw(state, bench::PerIterationNs(t0, state),
                                 [&] { OpenAndClose(engine, mgr, screen.plain, Param(screen)); });
            });
        });
}

void BM_OpenSelectCombatMode(benchmark::State& state) {
    OpenScreen(state, kScreens[0]);
}
BENCHMARK(BM_OpenSelectCombatMode)->Unit(benchmark::kMicrosecond);

void BM_OpenAutoMatch(benchmark::State& state) {
    OpenScreen(state, kScreens[1]);
}
BENCHMARK(BM_OpenAutoMatch)->Unit(benchmark::kMicrosecond);

void BM_OpenBrawlMatch(benchmark::State& state) {
    OpenScreen(state, kScreens[2]);
}
BENCHMARK(BM_OpenBrawlMatch)->Unit(benchmark::kMicrosecond);

void BM_OpenSettlement(benchmark::State& state) {
    OpenScreen(state, kScreens[3]);
}
BENCHMARK(BM_OpenSettlement)->Unit(benchmark::kMicrosecond);

}  // namespace
