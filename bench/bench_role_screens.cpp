// Opening the roles screen through the screen manager until its seven rows are bound and one is
// selected, beside opening the very same template with a plain screen class (no list build); and
// the list's rebuild after a level-up beside that first opening.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/UIRole/UIRole.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using bench::AsPlain;
using bench::Blank;
using bench::Read;
using bench::TableBytes;
using bench::Write;

// The same template under a plain screen class.
class UIBenchRole : public KpTinyGameGUI::Runtime::UIScreen {};
constexpr int kRoles = 7;

// The shipped roles screen and row templates, the plain copy, and the role icons as the
// interface's generator writes them.
void WriteContent(const fs::path& content) {
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    Write(content / "Resources/GameConfig.asset.json",
          Read(shipped / "Resources/GameConfig.asset.json"));
    Write(content / "Resources/UIAttributeConfig.asset.json",
          R"({"type": "UIAttributeConfig", "fields": {"dataList": [
    {"TypeName": "UIRole", "FullTypeName": "Hotfix.UI.UIRole", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 98},
    {"TypeName": "UIBenchRole", "FullTypeName": "Hotfix.UI.UIBenchRole", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 98}]}})");
    eng::HostImage icon(32, 32);
    const std::uint8_t red[4] = {210, 70, 70, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon.SetPixelBytes(x, y, red);
    fs::create_directories(content / "Bundles/UI/Generated");
    for (int r = 0; r < kRoles; ++r)
        eng::WritePng(icon, (content / "Bundles/UI/Generated" /
                             ("Spr_RoleIcon" + std::to_string(1001 + r) + ".png"))
                                .string());
    const fs::path prefabs = "Bundles/UI/Prefabs";
    for (const char* name : {"UIRole", "RoleListItem"})
        Write(content / prefabs / (std::string(name) + ".template.json"),
              Read(shipped / prefabs / (std::string(name) + ".template.json")));
    Write(content / prefabs / "UIBenchRole.template.json",
          AsPlain(Read(shipped / prefabs / "UIRole.template.json"), "UIRole", "UIBenchRole"));
}

// Seven roles: 1001 owned at level 1 with pieces for level 2, the others at level 0.
bench::TableFiles Tables() {
    auto account = Blank<F::GameConfig>();
    account.Id = 2003;
    account.IntParams = {1001001, 1, 500000, 2, 10};
    std::vector<F::Role> roles;
    std::vector<F::RoleLevel> levels;
    for (int r = 0; r < kRoles; ++r) {
        auto role = Blank<F::Role>();
        role.Id = 1001 + r;
        role.Icon = "Spr_RoleIcon" + std::to_string(role.Id);
        roles.push_back(role);
        for (int level = r == 0 ? 1 : 0; level <= 3; ++level) {
            auto row = Blank<F::RoleLevel>();
            row.Id = role.Id * 1000 + level;
            row.RoleId = role.Id;
            row.Level = level;
            row.NextId = level < 3 ? row.Id + 1 : 0;
            row.CostMoney = 100;
            row.CostItemId = 10000 + role.Id;
            row.CostItemNum = level == 0 ? 0 : 1;
            row.MaxHp = 1000;
            row.Atk = 100;
            row.DPS = 300;
            row.NormalMoveSpeed = 5.f;
            levels.push_back(row);
        }
    }
    std::vector<F::Item> items;
    for (auto [id, type] : {std::pair{1, F::ItemType::Money},
                            {2, F::ItemType::Diamond},
                            {11001, F::ItemType::RolePiece}}) {
        auto item = Blank<F::Item>();
        item.Id = id;
        item.Type = type;
        item.StackNum = 999999;
        item.Name = "item" + std::to_string(id);
        items.push_back(item);
    }
    return {{"ferrowick_tbgameconfig", TableBytes(std::vector<F::GameConfig>{account})},
            {"ferrowick_tbrole", TableBytes(roles)},
            {"ferrowick_tbrolelevel", TableBytes(levels)},
            {"ferrowick_tbitem", TableBytes(items)}};
}

Hotfix::UI::UIRole* OpenRoles(eng::Engine& engine) {
    for (eng::Scene* scene : engine.World().LoadedScenes())
        for (eng::GameObject* root : scene->Roots())
            for (auto* screen : root->GetComponentsInChildren<Hotfix::UI::UIRole>(false))
                if (!screen->IsPendingDestroy())
                    return screen;
    return nullptr;
}

bool RowsBound(Hotfix::UI::UIRole* screen, int builds) {
    return screen != nullptr && screen->BuildsFinished() >= builds &&
           static_cast<int>(screen->_mCurRoleList.size()) == kRoles &&
           screen->_mCurShowRoleIndex >= 0;
}

// The package, the profile and a screen manager on one engine; the benchmark body gets them.
template <class Body>
void WithRolesScreen(benchmark::State& state, const Body& body) {
    bench::WithPackage(
        state, "roles", WriteContent,
        [](eng::TypeRegistry& types) { types.Register<UIBenchRole>("Hotfix.UI.UIBenchRole"); },
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);
            const auto files = Tables();
            bench::ServeTables(files);
            Marrowfen::Quillory::GameDataMgr::Instance().ResetRoomData();
            // Every guide done: the role guide would clear the selection.
            for (const char* key :
                 {"GuideStart", "GuideChangeName", "MainCityOpenMatch", "GuideSelectCombatMode",
                  "GuideSettlement", "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole",
                  "GuideRole"})
                engine.Prefs().SetInt(key, 1);
            bench::WithScreenManager(engine,
                                     [&](Marrowfen::Quillory::UIMgr& mgr) { body(engine, mgr); });
        });
}

// Opens a screen through the manager and steps until `ready`; the frames it took, or -1.
template <class Ready>
int OpenUntil(eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr, const char* name,
              const Ready& ready) {
    return bench::OpenUntil(engine, mgr, bench::ScreenType(engine, name), eng::AnyRef::Empty(),
                            ready, 240);
}

bool CloseAll(eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr, const char* name) {
    const eng::TypeInfo* type = bench::ScreenType(engine, name);
    Ev::CloseUI::SendEventMessage(type, eng::AnyRef::Empty());
    engine.Step();
    return !mgr.IsUIOpen(type);
}

// Each iteration: the roles screen opened until seven rows are bound and one selected, then
// closed with the frame that destroys it; beside it (raw_ns) the plain class on the template.
void BM_OpenRolesScreenUntilItsRowsAreBound(benchmark::State& state) {
    WithRolesScreen(state, [&](eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr) {
        auto ours = [&] {
            const int frames =
                OpenUntil(engine, mgr, "UIRole", [&] { return RowsBound(OpenRoles(engine), 1); });
            return CloseAll(engine, mgr, "UIRole") ? frames : -1;
        };
        auto plain = [&] {
            OpenUntil(engine, mgr, "UIBenchRole", [] { return true; });
            CloseAll(engine, mgr, "UIBenchRole");
        };
        const int frames = ours();
        if (frames < 0) {
            Hotfix::UI::UIRole* screen = OpenRoles(engine);
            const auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
            const std::string why = fmt::format(
                "the roles screen did not bind its rows or close (screen {}, rows {}, roles {})",
                screen != nullptr, screen ? screen->_mCurRoleList.size() : 0,
                data.MAccountData && data.MAccountData->RoleList
                    ? data.MAccountData->RoleList->size()
                    : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        state.counters["frames"] = frames;
        const auto t0 = bench::Clock::now();
        for (auto _ : state)
            benchmark::DoNotOptimize(ours());
        bench::ReportRaw(state, bench::PerIterationNs(t0, state), plain);
    });
}
BENCHMARK(BM_OpenRolesScreenUntilItsRowsAreBound)->Unit(benchmark::kMicrosecond);

// Each iteration: a level-up message and the frames until the list is built again (rows reused);
// beside it (raw_ns) the first opening until the rows are bound.
void BM_RoleListRebuildAfterALevelUp(benchmark::State& state) {
    WithRolesScreen(state, [&](eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr) {
        if (OpenUntil(engine, mgr, "UIRole", [&] { return RowsBound(OpenRoles(engine), 1); }) < 0) {
            state.SkipWithError("the roles screen did not bind its rows");
            return;
        }
        Hotfix::UI::UIRole* screen = OpenRoles(engine);
        const auto t0 = bench::Clock::now();
        for (auto _ : state) {
            const int before = screen->BuildsFinished();
            Ev::OnRoleLevelup::SendEventMessage(1001001, 1001001);
            for (int i = 0; i < 240 && screen->BuildsFinished() == before; ++i)
                engine.Step();
        }
        const double ours = bench::PerIterationNs(t0, state);
        CloseAll(engine, mgr, "UIRole");
        bench::ReportRaw(state, ours, [&] {
            OpenUntil(engine, mgr, "UIRole", [&] { return RowsBound(OpenRoles(engine), 1); });
            CloseAll(engine, mgr, "UIRole");
        });
    });
}
BENCHMARK(BM_RoleListRebuildAfterALevelUp)->Unit(benchmark::kMicrosecond);

}  // namespace
