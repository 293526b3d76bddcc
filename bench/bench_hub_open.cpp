// Opening the main-city hub and a gain page through the screen manager, beside opening the very
// same templates with a plain screen class in place of theirs: what the screens' logic adds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"

namespace fs = std::filesystem;

namespace {

namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using bench::AsPlain;
using bench::Blank;
using bench::Read;
using bench::TableBytes;
using bench::Write;

// The same templates under plain screen classes.
class UIBenchHub : public KpTinyGameGUI::Runtime::UIScreen {};
class UIBenchGain : public KpTinyGameGUI::Runtime::UIScreen {};

// The shipped hub, gain page and currency-bar templates with their atlas and animations, and a
// copy of the first two under the plain classes.
void WriteContent(const fs::path& content) {
    // The shipped folder is only read. Every file is written under content, so the run never
    // changes the shipped interface.
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    Write(content / "Resources/GameConfig.asset.json",
          Read(shipped / "Resources/GameConfig.asset.json"));
    // Each bench row repeats the canvas, UIType and DisplayOrder of the screen it stands beside,
    // 51 for the hubs and 30 for the gain pages, so the two sides differ by class and not by
    // placement. The FullTypeName strings of the bench rows are the ones registerPlain uses below.
    // Change both together.
    Write(content / "Resources/UIAttributeConfig.asset.json",
          R"({"type": "UIAttributeConfig", "fields": {"dataList": [
    {"TypeName": "UIMainCityMain", "FullTypeName": "Hotfix.UI.UIMainCityMain", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 51},
    {"TypeName": "UIBenchHub", "FullTypeName": "Hotfix.UI.UIBenchHub", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 51},
    {"TypeName": "UIMoneyBar", "FullTypeName": "Hotfix.UI.UIMoneyBar", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 50},
    {"TypeName": "UIGain", "FullTypeName": "Hotfix.UI.UIGain", "CanvasName": "UIPopupCanvas", "UIType": 0, "DisplayOrder": 30},
    {"TypeName": "UIBenchGain", "FullTypeName": "Hotfix.UI.UIBenchGain", "CanvasName": "UIPopupCanvas", "UIType": 0, "DisplayOrder": 30}]}})");
    const std::string atlas = "Bundles/UI/Res/MainCity/AtlasGroup_MainCity/UIMainCity.atlas.json";
    Write(content / atlas, Read(shipped / atlas));
    // Only the top level of the animation folder is walked, and each entry goes straight to Read,
    // so the folder has to hold plain files.
    for (const auto& entry : fs::directory_iterator(shipped / "Bundles/UI/Anim"))
        Write(content / "Bundles/UI/Anim" / entry.path().filename(), Read(entry.path()));
    // The item icons the hub and the gain page show, loose sprites as the interface's generator
    // writes them.
    eng::HostImage icon(32, 32);
    // Four bytes a pixel, the same for all 32 x 32, since only the presence and size of an icon
    // matter here.
    const std::uint8_t gold[4] = {230, 190, 40, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon.SetPixelBytes(x, y, gold);
    fs::create_directories(content / "Bundles/UI/Generated");
    // The first three names match the Icon strings that Tables builds as "Ico_Item" plus the
    // item's id. Renaming one side leaves the items pointing at sprites that are not written.
    for (const char* name : {"Ico_Item1", "Ico_Item2", "Ico_Item3", "Ico_Item4"})
        eng::WritePng(icon,
                      (content / "Bundles/UI/Generated" / (std::string(name) + ".png")).string());
    const fs::path prefabs = "Bundles/UI/Prefabs";
    for (const char* name : {"UIMainCityMain", "UIGain", "UIMoneyBar"})
        Write(content / prefabs / (std::string(name) + ".template.json"),
              Read(shipped / prefabs / (std::string(name) + ".template.json")));
    // The plain template is made from the shipped one on every run, so an edit to the real screen
    // reaches both sides of the comparison. AsPlain gets both names to swap the real class for the
    // plain one.
    for (const auto& [real, plain] :
         {std::pair{"UIMainCityMain", "UIBenchHub"}, {"UIGain", "UIBenchGain"}})
        Write(
            content / prefabs / (std::string(plain) + ".template.json"),
            AsPlain(Read(shipped / prefabs / (std::string(real) + ".template.json")), real, plain));
}

// A new account: role 1001 at level 1, the three currencies, trophy tiers at 20 and 50.
bench::TableFiles Tables() {
    auto account = Blank<F::GameConfig>();
    account.Id = 2003;
    // The first parameter is the Id of the RoleLevel row below. That id is the role's id times
    // 1000 plus the level: 1001 * 1000 + 1 = 1001001.
    account.IntParams = {1001001, 1, 500, 2, 10};
    auto role = Blank<F::Role>();
    role.Id = 1001;
    auto level = Blank<F::RoleLevel>();
    level.Id = 1001001;
    level.RoleId = 1001;
    level.Level = 1;
    std::vector<F::Item> items;
    // Only the first pair spells out its type, and the braces after it convert to the same one.
    // The ids run from 1 to 3 and also make up the item's name and icon.
    for (auto [id, type] :
         {std::pair{1, F::ItemType::Money}, {2, F::ItemType::Diamond}, {3, F::ItemType::Trophy}}) {
        auto item = Blank<F::Item>();
        item.Id = id;
        item.Type = type;
        item.StackNum = 999999;
        item.Name = "item" + std::to_string(id);
        item.Icon = "Ico_Item" + std::to_string(id);
        items.push_back(item);
    }
    std::vector<F::Trophy> tiers;
    for (auto [id, trophies] : {std::pair{1, 20}, {2, 50}}) {
        auto tier = Blank<F::Trophy>();
        tier.Id = id;
        tier.TrophyNum = trophies;
        tiers.push_back(tier);
    }
    // Each key names the table file that its bytes stand in for. The rows are encoded here,
    // outside the timed cycles.
    return {{"ferrowick_tbgameconfig", TableBytes(std::vector<F::GameConfig>{account})},
            {"ferrowick_tbrole", TableBytes(std::vector<F::Role>{role})},
            {"ferrowick_tbrolelevel", TableBytes(std::vector<F::RoleLevel>{level})},
            {"ferrowick_tbitem", TableBytes(items)},
            {"ferrowick_tbtrophy", TableBytes(tiers)}};
}

// Each iteration: the hub opened through the manager and its three refresh frames, then one gain
// page opened, then both closed with the frame that destroys them; beside it (raw_ns) the same
// cycle with the plain classes on the same templates.
void BM_OpenHubAndAGainPage(benchmark::State& state) {
    // These names have to equal the FullTypeName values of the two bench rows in
    // UIAttributeConfig, through which the templates find their classes.
    const auto registerPlain = [](eng::TypeRegistry& types) {
        types.Register<UIBenchHub>("Hotfix.UI.UIBenchHub");
        types.Register<UIBenchGain>("Hotfix.UI.UIBenchGain");
    };
    bench::WithPackage(
        state, "hub", WriteContent, registerPlain, [&](eng::Engine& engine, eng::Package& package) {
            auto& loader =
                engine.World().CreateObject("GameStart").AddComponent<SpriteAtlasLoader>();
            // The task is started and let go, so its end is seen only by stepping the engine and
            // asking IsPreloaded. The loop stops after 400 frames at the latest, which keeps a
            // preload that never ends from hanging the run.
            loader.InitializeAsync(package.shared_from_this()).Forget();
            for (int i = 0; i < 400 && !loader.IsPreloaded(); ++i)
                engine.Step();
            SpriteAtlasLoader::RegisterAtlasCallbackEarly();
            engine.Assets().SetDefaultPackage(package);

            // A named local keeps the table bytes alive until this callback returns, past the last
            // cycle of both sides.
            const auto files = Tables();
            bench::ServeTables(files);
            Marrowfen::Quillory::GameDataMgr::Instance().ResetRoomData();

            bench::WithScreenManager(engine, [&](Marrowfen::Quillory::UIMgr& mgr) {
                // The predicate is always true, so it adds no condition of its own to the opening.
                // A negative result from OpenUntil means failure and becomes false here.
                auto openUntil = [&](const eng::TypeInfo* type, eng::AnyRef param) {
                    return bench::OpenUntil(
                               engine, mgr, type, std::move(param), [] { return true; }, 120) >= 0;
                };
                // One cycle: the hub and its three refresh frames, one gain page, both closed.
                auto cycle = [&](const char* hubName, const char* gainName) {
                    // Both types are looked up by name in every cycle. The real and the plain side
                    // pay for this alike, so it does not favour either.
                    const eng::TypeInfo* hub = bench::ScreenType(engine, hubName);
                    const eng::TypeInfo* gain = bench::ScreenType(engine, gainName);
                    if (!openUntil(hub, eng::AnyRef::Empty()))
                        return false;
                    engine.Step(3);
                    // A fresh parameter object is made for every opening and handed over by shared
                    // ownership, again on both sides. Item 1 is one of the rows from Tables.
                    auto page = std::make_shared<Hotfix::UI::UIGainData>();
                    page->MItemId = 1;
                    page->MItemNum = 5;
                    if (!openUntil(gain, eng::AnyRef::Share(page)))
                        return false;
                    // The page is closed before the hub it was opened over. The step that follows
                    // is needed before the check, because the closing is completed in a frame.
                    Ev::CloseUI::SendEventMessage(gain, eng::AnyRef::Empty());
                    Ev::CloseUI::SendEventMessage(hub, eng::AnyRef::Empty());
                    engine.Step();
                    return !mgr.IsUIOpen(hub) && !mgr.IsUIOpen(gain);
                };
                // One untimed cycle of each side comes first, so work done only on a first opening
                // stays out of both timings. It is also the only place where the result of a cycle
                // is checked. On failure the lambda returns before the timing loop is entered.
                if (!cycle("UIMainCityMain", "UIGain") || !cycle("UIBenchHub", "UIBenchGain")) {
                    state.SkipWithError("a screen did not open or close");
                    return;
                }
                const auto t0 = bench::Clock::now();
                for (auto _ : state)
                    benchmark::DoNotOptimize(cycle("UIMainCityMain", "UIGain"));
                const double ours = bench::PerIterationNs(t0, state);
                // The plain cycle runs after the timed loop has ended, so its time enters raw_ns
                // and ratio only.
                bench::ReportRaw(state, ours, [&] { cycle("UIBenchHub", "UIBenchGain"); });
            });
        });
}
// The unit changes the library's own time columns. The raw_ns counter stays in nanoseconds, so
// convert before comparing: 250 us is 250000 ns.
BENCHMARK(BM_OpenHubAndAGainPage)->Unit(benchmark::kMicrosecond);

}  // namespace
