#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A screen template of 200 widgets, each an image naming a sprite of one packed atlas (a quarter
// also a button), with the atlas it points at. `rootComponent`, when given, is one more component
// JSON object on the template's root (after its rectangle).
void WriteContent(const fs::path& content, const std::string& rootComponent = "") {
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
             {"id": 2, "type": "eng.ui.RectBox"})" +
              (rootComponent.empty() ? "" : ", " + rootComponent) + R"(], "children": [)" +
              children + "]}]}");
}

// A scratch folder under the temporary directory, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : root_(fs::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))) {}
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// Builds root/content into root/data; the error, or "" when built.
std::string BuildPackageInto(const fs::path& root) {
    auto built = eng::BuildPackage({root / "content", {}});
    if (!built.ok)
        return built.error;
    return eng::WritePackageBuild(built.build, root / "data");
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

// Opens the built package offline and preloads its atlases, as the start-up does; null when
// either fails.
eng::Package* OpenPackageWithAtlases(eng::Engine& engine, const fs::path& root) {
    eng::Engine::Current()->Assets().SetFolders(
        {root / "data/ReadOnly", root / "persistent", root / "content", root / "data"});
    auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
    auto init = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
    for (int i = 0; i < 400 && !init->IsDone(); ++i)
        engine.Step();
    if (!init->Succeeded())
        return nullptr;
    auto& loader = engine.World().CreateObject("GameStart").AddComponent<SpriteAtlasLoader>();
    loader.InitializeAsync(package.shared_from_this()).Forget();
    for (int i = 0; i < 400 && !loader.IsPreloaded(); ++i)
        engine.Step();
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    return loader.IsPreloaded() ? &package : nullptr;
}

// Opening a 200-widget screen from the package: instantiate (each image asking the atlas
// registry for its sprite), bind every widget by path, rebind sprites, then close.
void BM_Open200WidgetScreenFromPackage(benchmark::State& state) {
    const ScratchFolder scratch("ferrowick-bench-ui-");
    const fs::path& root = scratch.Root();
    WriteContent(root / "content");
    if (auto error = BuildPackageInto(root); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::Engine engine(HeadlessOptions(root));
    eng::ui::RegisterUiTypes(engine.Types());
    eng::Package* package = OpenPackageWithAtlases(engine, root);
    if (package == nullptr) {
        state.SkipWithError("the bench package did not open");
        return;
    }
    auto handle = package->LoadAssetAsync("UIBench");
    for (int i = 0; i < 400 && !handle->IsDone(); ++i)
        engine.Step();
    if (!handle->Succeeded()) {
        state.SkipWithError("the bench template did not load");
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
BENCHMARK(BM_Open200WidgetScreenFromPackage)->Unit(benchmark::kMicrosecond);

namespace Ev = Marrowfen::Quillory::UIEventDefine;
using KpTinyGameGUI::Runtime::UIScreenElementPropertyAttribute;

constexpr int kWidgets = 200;
constexpr int kButtons = kWidgets / 4;

// The widget part of the bench screen: "mW<i>" (image at "W<i>") for every widget and "mBtnW<i>"
// (button at "W<i>") for every fourth, as a screen's widget part declares them.
struct WidgetDeclaration {
    std::string field;
    UIScreenElementPropertyAttribute where;
};
const std::vector<WidgetDeclaration>& ImageDeclarations() {
    static const std::vector<WidgetDeclaration> list = [] {
        std::vector<WidgetDeclaration> out;
        for (int i = 0; i < kWidgets; ++i)
            out.push_back({"mW" + std::to_string(i), {"W" + std::to_string(i)}});
        return out;
    }();
    return list;
}
const std::vector<WidgetDeclaration>& ButtonDeclarations() {
    static const std::vector<WidgetDeclaration> list = [] {
        std::vector<WidgetDeclaration> out;
        for (int i = 0; i < kWidgets; i += 4)
            out.push_back({"mBtnW" + std::to_string(i), {"W" + std::to_string(i)}});
        return out;
    }();
    return list;
}

// A main-city screen that binds its 250 widget fields when its view is first made.
class BenchScreen : public KpTinyGameGUI::Runtime::UIScreen {
public:
    bool AllBound() const {
        for (const auto* w : mImages)
            if (w == nullptr)
                return false;
        for (const auto* w : mButtons)
            if (w == nullptr)
                return false;
        return true;
    }

protected:
    void initializeView() override {
        const auto& images = ImageDeclarations();
        for (std::size_t i = 0; i < images.size(); ++i)
            mImages[i] = &BindWidget<eng::ui::Image>(images[i].field, images[i].where);
        const auto& buttons = ButtonDeclarations();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            mButtons[i] = &BindWidget<eng::ui::Button>(buttons[i].field, buttons[i].where);
    }

private:
    std::array<eng::ui::Image*, kWidgets> mImages{};
    std::array<eng::ui::Button*, kButtons> mButtons{};
};

// Opening the same screen the way the game does: OpenUI to the scene's screen manager, frames
// stepped until it is open (template load or reuse, instantiate, atlas rebind, resource holder,
// binding, sorting), then CloseUI and the frame that destroys the instance. Argument 0: nothing
// else holds the template, so every open loads it again; 1: a held handle keeps it loaded.
void BM_Open200WidgetScreenThroughUIMgr(benchmark::State& state) {
    const bool keepLoaded = state.range(0) != 0;
    const ScratchFolder scratch("ferrowick-bench-uimgr-");
    const fs::path& root = scratch.Root();
    WriteContent(root / "content", R"({"id": 3, "type": "Hotfix.UI.UIBench"})");
    Write(root / "content/Resources/UIAttributeConfig.asset.json",
          R"({"type": "UIAttributeConfig", "fields": {"dataList": [{"TypeName": "UIBench",
              "FullTypeName": "Hotfix.UI.UIBench", "CanvasName": "UIMainCanvas", "UIType": 1,
              "DisplayOrder": 50}]}})");
    if (auto error = BuildPackageInto(root); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        eng::Engine engine(HeadlessOptions(root));
        // A failed bind or load is logged, not thrown: any error line spoils the figure.
        std::string firstError;
        auto errors = engine.Logs().SubscribeMainThread([&firstError](const eng::LogMessage& m) {
            if (firstError.empty() && m.type != eng::LogType::Log &&
                m.type != eng::LogType::Warning)
                firstError = m.text;
        });
        auto& types = engine.Types();
        eng::ui::RegisterUiTypes(types);
        Marrowfen::Quillory::RegisterUIMgrTypes(types);
        const eng::TypeInfo* screenType = &types.Register<BenchScreen>("Hotfix.UI.UIBench").Info();
        // The manager singleton outlives engines: start from no preloads.
        auto& resMgr = Marrowfen::Quillory::ResMgr::Instance();
        resMgr.weightedLoadHandle.clear();
        resMgr.isUIMgrAwake = false;
        eng::Package* opened = OpenPackageWithAtlases(engine, root);
        if (opened == nullptr) {
            state.SkipWithError("the bench package did not open");
            errors.Unsubscribe();
            return;
        }
        eng::Package& package = *opened;
        eng::Engine::Current()->Assets().SetDefaultPackage(package);
        std::shared_ptr<eng::AssetHandle> held;
        if (keepLoaded) {
            held = package.LoadAssetAsync("UIBench");
            for (int i = 0; i < 400 && !held->IsDone(); ++i)
                engine.Step();
        }

        eng::GameObject& sceneUI = engine.World().CreateObject("SceneUI");
        sceneUI.SetActive(false);
        auto& mgr = sceneUI.AddComponent<Marrowfen::Quillory::UIMgr>();
        mgr._managedUIType = Marrowfen::Quillory::EUIType::MainCity;
        mgr.DistAry = {{"UIMainCanvas", 10.f}, {"UIPopupCanvas", 8.f}};
        sceneUI.SetActive(true);

        constexpr int kFrameLimit = 120;
        // Returns the frames stepped until the screen was open, or -1 when it never opened.
        auto open = [&]() {
            Ev::OpenUI::SendEventMessage(screenType, eng::AnyRef::Empty());
            int frames = 0;
            while (!mgr.IsUIOpen(screenType) && frames < kFrameLimit) {
                engine.Step();
                ++frames;
            }
            return mgr.IsUIOpen(screenType) ? frames : -1;
        };
        auto close = [&]() {
            Ev::CloseUI::SendEventMessage(screenType, eng::AnyRef::Empty());
            engine.Step();
        };

        // One open outside the timing proves the path: every widget bound, nothing logged as an
        // error, the instance gone after the close frame and the template unloaded unless held.
        std::string problem;
        if (held && !held->Succeeded()) {
            problem = "the bench template did not load";
        } else if (open() < 0) {
            problem = "the screen did not open within " + std::to_string(kFrameLimit) + " frames";
        } else {
            auto* screen = mgr.GetUIInstance<BenchScreen>();
            if (screen == nullptr || !screen->AllBound())
                problem = "the screen's widgets were not all bound";
            close();
            if (problem.empty() && engine.World().Find("SceneUI/UIMainCanvas/UIBench") != nullptr)
                problem = "the closed screen's instance survived its frame";
            if (problem.empty() && package.IsLoaded("UIBench") != keepLoaded)
                problem = "the template's load state after close is not the expected one";
        }
        if (problem.empty() && !firstError.empty())
            problem = "error logged: " + firstError;

        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
        } else {
            std::int64_t openFrames = 0;
            std::int64_t allFrames = 0;
            for (auto _ : state) {
                const int frames = open();
                if (frames < 0) {
                    state.SkipWithError("the screen did not open");
                    break;
                }
                close();
                openFrames += frames;
                allFrames += frames + 1;
            }
            if (!firstError.empty())
                state.SkipWithError(("error logged: " + firstError).c_str());
            state.counters["frames_to_open"] = benchmark::Counter(
                static_cast<double>(openFrames), benchmark::Counter::kAvgIterations);
            state.counters["frames"] = benchmark::Counter(static_cast<double>(allFrames),
                                                          benchmark::Counter::kAvgIterations);
        }
        eng::Destroy(sceneUI);
        engine.Step();
        if (held)
            held->Release();
        resMgr.weightedLoadHandle.clear();
        resMgr.isUIMgrAwake = false;
        errors.Unsubscribe();
    }
}
BENCHMARK(BM_Open200WidgetScreenThroughUIMgr)
    ->ArgName("keep_loaded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
