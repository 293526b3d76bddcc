#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui_types.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A screen template of 200 widgets, each an image naming a sprite of one packed atlas (a quarter
// also a button), with the atlas it points at.
void WriteContent(const fs::path& content) {
    Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    Write(content / "Resources/GameConfig.asset.json", R"({"type": "GameConfig", "fields": {}})");
    std::string sprites;
    for (int i = 0; i < 20; ++i)
        sprites += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                   R"(", "size": [24, 24], "border": [4, 4, 4, 4]})";
    Write(content / "Bundles/UI/Res/Common/AtlasGroup_Common/UICommon.atlas.json",
          R"({"tag": "Common_AtlasGroup_Common", "sprites": [)" + sprites + "]}");
    std::string children;
    int id = 10;
    for (int i = 0; i < 200; ++i) {
        std::string button =
            i % 4 == 0 ? R"(, {"id": )" + std::to_string(id + 2) + R"(, "type": "eng.ui.Button"})"
                       : "";
        children +=
            std::string(i ? "," : "") + R"({"id": )" + std::to_string(id) + R"(, "name": "W)" +
            std::to_string(i) + R"(", "components": [{"id": )" + std::to_string(id + 1) +
            R"(, "type": "eng.ui.Image", "fields": {"atlas": "UICommon", "atlasSprite": "S)" +
            std::to_string(i % 20) + R"("}})" + button + "]}";
        id += 3;
    }
    Write(content / "Bundles/UI/Prefabs/UIBench.template.json",
          R"({"format": 1, "objects": [{"id": 1, "name": "UIBench", "components": [
             {"id": 2, "type": "eng.ui.RectBox"}], "children": [)" +
              children + "]}]}");
}

// Opening a 200-widget screen from the package: instantiate (each image asking the atlas
// registry for its sprite), bind every widget by path, rebind sprites, then close.
void BM_Open200WidgetScreenFromPackage(benchmark::State& state) {
    std::random_device rd;
    const fs::path root =
        fs::temp_directory_path() / ("ferrowick-bench-ui-" + std::to_string(rd()));
    WriteContent(root / "content");
    auto built = eng::BuildPackage({root / "content", {}});
    if (!built.ok || !eng::WritePackageBuild(built.build, root / "data").empty()) {
        state.SkipWithError(built.error.c_str());
        return;
    }
    eng::EngineOptions options;
    options.memoryPreferences = true;
    options.fixedFrameDelta = 1.0 / 70.0;
    options.console = false;
    options.device.headless = true;
    options.device.dataDir = (root / "persistent").string();
    options.device.readonlyDataDir = (root / "data/ReadOnly").string();
    {
        eng::Engine engine(options);
        eng::ui::RegisterUiTypes(engine.Types());
        eng::Assets().SetFolders(
            {root / "data/ReadOnly", root / "persistent", root / "content", root / "data"});
        auto& package = eng::Assets().CreatePackage("DefaultPackage");
        auto init = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        for (int i = 0; i < 400 && !init->IsDone(); ++i)
            engine.Step();
        auto& loader = engine.World().CreateObject("GameStart").AddComponent<SpriteAtlasLoader>();
        loader.InitializeAsync(package.shared_from_this()).Forget();
        for (int i = 0; i < 400 && !loader.IsPreloaded(); ++i)
            engine.Step();
        SpriteAtlasLoader::RegisterAtlasCallbackEarly();
        auto handle = package.LoadAssetAsync("UIBench");
        for (int i = 0; i < 400 && !handle->IsDone(); ++i)
            engine.Step();
        if (!init->Succeeded() || !loader.IsPreloaded() || !handle->Succeeded()) {
            state.SkipWithError("the bench package did not load");
        } else {
            eng::GameObject& canvas = engine.World().CreateObject("UIMainCanvas");
            canvas.AddComponent<eng::ui::Canvas>();
            for (auto _ : state) {
                eng::GameObject* screen = handle->Instantiate(&canvas.GetTransform());
                for (int i = 0; i < 200; ++i)
                    benchmark::DoNotOptimize(screen->GetTransform().Find("W" + std::to_string(i)));
                SpriteAtlasLoader::RebindSpritesInHierarchy(screen);
                eng::Destroy(*screen);
                engine.Step();
            }
        }
        handle->Release();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_Open200WidgetScreenFromPackage)->Unit(benchmark::kMicrosecond);

}  // namespace
