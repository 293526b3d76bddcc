// What the screen benchmarks share: content copied from the shipped files into a fresh
// folder and built into a package, a headless engine on it with the game's types, tables
// served from memory, and a screen manager that opens screens by their type.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "bench/table_rows.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "register_game_types.h"

#include <nlohmann/json.hpp>

namespace bench {

inline std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The template with its root and its screen component renamed to the plain class, which has no
// fields of its own.
inline std::string AsPlain(const std::string& text, const std::string& real,
                           const std::string& plain) {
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

inline eng::EngineOptions HeadlessOptions(const std::filesystem::path& root) {
    eng::EngineOptions options;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / 70.0;
    options.console = false;
    options.device.headless = true;
    options.device.dataDir = (root / "persistent").string();
    options.device.readonlyDataDir = (root / "data/ReadOnly").string();
    return options;
}

// The screen manager's loads are kept on a process-wide object; cleared so one benchmark's
// screens never reach the next one's engine.
inline void ResetScreenLoads() {
    auto& resMgr = Marrowfen::Quillory::ResMgr::Instance();
    resMgr.weightedLoadHandle.clear();
    resMgr.isUIMgrAwake = false;
}

// A fresh folder named after `name`, the content `write` puts in it built into a package, and
// an engine on it with the game's types and then `registerTypes`' own, the package initialised;
// `body(engine, package)` runs on it, and the folder goes after.
template <class Register, class Body>
void WithPackage(benchmark::State& state, const std::string& name,
                 const std::function<void(const std::filesystem::path&)>& write,
                 const Register& registerTypes, const Body& body) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ferrowick-bench-" + name + "-" +
                                                       std::to_string(std::random_device{}()));
    write(root / "content");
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
        registerTypes(types);
        ResetScreenLoads();
        engine.Assets().SetFolders(
            {root / "data/ReadOnly", root / "persistent", root / "content", root / "data"});
        auto& package = engine.Assets().CreatePackage("DefaultPackage");
        auto init = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        for (int i = 0; i < 400 && !init->IsDone(); ++i)
            engine.Step();
        body(engine, package);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

using TableFiles = std::map<std::string, std::vector<std::uint8_t>>;

// The game's tables read from `files` (which must outlive their use), the language columns
// found and a new account made.
inline void ServeTables(const TableFiles& files) {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    data.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& f) {
        auto it = files.find(f);
        return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0} : it->second);
    });
    data.InitLanguageSplitIndex();
    data._initializeAccountData();
}

// A main-city screen manager on the main and popup canvases for `body(mgr)`, destroyed after
// with the frame that does it.
template <class Body>
void WithScreenManager(eng::Engine& engine, const Body& body) {
    eng::GameObject& sceneUI = engine.World().CreateObject("SceneUI");
    sceneUI.SetActive(false);
    auto& mgr = sceneUI.AddComponent<Marrowfen::Quillory::UIMgr>();
    mgr._managedUIType = Marrowfen::Quillory::EUIType::MainCity;
    mgr.DistAry = {{"UIMainCanvas", 10.f}, {"UIPopupCanvas", 8.f}};
    sceneUI.SetActive(true);
    engine.Step();
    body(mgr);
    eng::Destroy(sceneUI);
    engine.Step();
    ResetScreenLoads();
}

inline const eng::TypeInfo* ScreenType(eng::Engine& engine, const std::string& name) {
    return engine.Types().ByFullName("Hotfix.UI." + name);
}

// Opens a screen through the manager and steps until it is open and `ready`, at most
// `maxFrames`; the frames it took, or -1.
template <class Ready>
int OpenUntil(eng::Engine& engine, Marrowfen::Quillory::UIMgr& mgr, const eng::TypeInfo* type,
              eng::AnyRef param, const Ready& ready, int maxFrames) {
    Marrowfen::Quillory::UIEventDefine::OpenUI::SendEventMessage(type, std::move(param));
    int frames = 0;
    for (; !(mgr.IsUIOpen(type) && ready()) && frames < maxFrames; ++frames)
        engine.Step();
    return mgr.IsUIOpen(type) && ready() ? frames : -1;
}

}  // namespace bench
