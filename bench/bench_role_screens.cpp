// Opening the roles screen through the screen manager until its seven rows are bound and one is
// selected, beside opening the very same template with a plain screen class (no list build); and
// the list's rebuild after a level-up beside that first opening.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Logic/UIRole/UIRoleListItem.h"
#include "Hotfix/UI/UIRole/UIRole.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "register_game_types.h"
#include "tools/tablec/table_access.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The same template under a plain screen class.
class UIBenchRole : public KpTinyGameGUI::Runtime::UIScreen {};
constexpr int kRoles = 7;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The template with its root and its screen component renamed to the plain class, which has no
// fields of its own.
std::string AsPlain(const std::string& text, const std::string& real, const std::string& plain) {
    auto tree = nlohmann::ordered_json::parse(text);
    auto& root = tree["objects"][0];
    root["name"] = plain;
    for (auto& component : root["components"])
        if (component["type"] == "Hotfix.UI." + real) {
            component["type"] = "Hotfix.UI." + plain;
            component.erase("fields");
        }
    return tree.dump(2);
}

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

template <class Row>
Row Blank() {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

template <class Row>
std::vector<std::uint8_t> TableBytes(const std::vector<Row>& rows) {
    cfg::TableByteWriter w;
    w.WriteSize(static_cast<std::int32_t>(rows.size()));
    for (const auto& row : rows)
        row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
    return w.Take();
}

// Seven roles: 1001 owned at level 1 with pieces for level 2, the others at level 0.
std::map<std::string, std::vector<std::uint8_t>> Tables() {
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

eng::EngineOptions HeadlessOptions(const fs::path& root) {
    eng::EngineOptions options;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / 70.0;
    options.console = false;
    options.device.headless = true;
    options.device.dataDir = (root / "persistent").string();
    options.device.readonlyDataDir = (root / "data/ReadOnly").string();
    return options;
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
    const fs::path root = fs::temp_directory_path() /
                          ("ferrowick-bench-roles-" + std::to_string(std::random_device{}()));
    WriteContent(root / "content");
    auto built = eng::BuildPackage({root / "content", {}});
    if (!built.ok || !eng::WritePackageBuild(built.build, root / "data").empty()) {
        state.SkipWithError(built.error.c_str());
        fs::remove_all(root);
        return;
    }
    {
        eng::Engine engine(HeadlessOptions(root));
        auto& types = engine.Types();
        RegisterGameTypes(types);
        types.Register<UIBenchRole>("Hotfix.UI.UIBenchRole");
        auto& resMgr = Marrowfen::Quillory::ResMgr::Instance();
        resMgr.weightedLoadHandle.clear();
        resMgr.isUIMgrAwake = false;
        engine.Assets().SetFolders(
            {root / "data/ReadOnly", root / "persistent", root / "content", root / "data"});
        auto& package = engine.Assets().CreatePackage("DefaultPackage");
        auto init = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        for (int i = 0; i < 400 && !init->IsDone(); ++i)
            engine.Step();
        engine.Assets().SetDefaultPackage(package);
        auto files = Tables();
        auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
        data.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& f) {
            auto it = files.find(f);
            return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                          : it->second);
        });
        data.InitLanguageSplitIndex();
        data._initializeAccountData();
        data.ResetRoomData();
        // Every guide done: the role guide would clear the selection.
        for (const char* key : {"GuideStart", "GuideChangeName", "MainCityOpenMatch",
                                "GuideSelectCombatMode", "GuideSettlement", "MainCityOpenTrophy",
                                "GuideTrophy", "MainCityOpenRole", "GuideRole"})
            engine.Prefs().SetInt(key, 1);

        eng::GameObject& sceneUI = engine.World().CreateObject("SceneUI");
        sceneUI.SetActive(false);
        auto& mgr = sceneUI.AddComponent<Marrowfen::Quillory::UIMgr>();
        mgr._managedUIType = Marrowfen::Quillory::EUIType::MainCity;
        mgr.DistAry = {{"UIMainCanvas", 10.f}, {"UIPopupCanvas", 8.f}};
        sceneUI.SetActive(true);
        engine.Step();
        body(engine, mgr);
        eng::Destroy(sceneUI);
        engine.Step();
        resMgr.weightedLoadHandle.clear();
        resMgr.isUIMgrAwake = false;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Opens a screen through the manager and steps until `ready`; the frames it took, or -1.
template <class Ready>
int OpenUntil(eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr, const char* name,
              const Ready& ready) {
    const eng::TypeInfo* type = engine.Types().ByFullName(std::string("Hotfix.UI.") + name);
    Ev::OpenUI::SendEventMessage(type, eng::AnyRef::Empty());
    int frames = 0;
    for (; !(mgr.IsUIOpen(type) && ready()) && frames < 240; ++frames)
        engine.Step();
    return mgr.IsUIOpen(type) && ready() ? frames : -1;
}

bool CloseAll(eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr, const char* name) {
    const eng::TypeInfo* type = engine.Types().ByFullName(std::string("Hotfix.UI.") + name);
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
