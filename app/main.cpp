#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/Scenario.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Network/NetworkSettings.h"
#include "Other/LogManager.h"
#include "Other/RuntimeLog.h"
#include "PatchLogic/PatchSettings.h"
#include "SDK/Util/FrameworkSettings.h"
#include "app/app_ticker.h"
#include "app/signal_watch.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "engine/settings/engine_settings.h"
#include "register_game_types.h"

namespace {

// Exit statuses shared by every mode of the game.
constexpr int kExitOk = 0;
constexpr int kExitStartupFailed = 2;
constexpr int kExitUsage = 64;

// "~/..." for paths under the home folder, as people write them.
std::string DisplayPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0' || std::string(home) == "/") {
        return path;
    }
    const std::string prefix = home;
    if (path == prefix) {
        return "~";
    }
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path[prefix.size()] == '/') {
        return "~" + path.substr(prefix.size());
    }
    return path;
}

bool CountsAsError(eng::LogType type) {
    return type == eng::LogType::Error || type == eng::LogType::Assert ||
           type == eng::LogType::Exception;
}

// Every settings table of the executable, in the order --help lists them.
std::vector<eng::SettingsTable> AllSettingsTables() {
    auto tables = eng::EngineSettingsTables();
    tables.push_back(eng::AssetSettingsTable());
    tables.push_back(PatchSettingsTable());
    tables.push_back(GameBase::FrameworkSettingsTable());
    tables.push_back(ChannelSdks::SdkSettingsTable());
    tables.push_back(NetworkSettings::Table());
    return tables;
}

// Opens the installed package so a plain run shows what it ships. The start-up sequence takes
// this over once it exists.
bool OpenDefaultPackage(eng::Engine& engine) {
    auto& package = eng::Assets().CreatePackage("DefaultPackage");
    auto init = package.InitializeAsync(eng::PackageParameters{});
    while (!init->IsDone() && !engine.IsQuitRequested()) {
        engine.Step();
    }
    if (!init->Succeeded()) {
        fmt::print(stderr, "{}\n", init->Error());
        return false;
    }
    fmt::print("package DefaultPackage: offline, version {}, {} assets\n",
               package.ActiveManifest()->Version(), package.ActiveManifest()->Assets().size());
    std::fflush(stdout);
    return true;
}

// The configuration tables, the tuning asset and the player profile, as start-up loads them.
eng::Task<> LoadGameData(bool& ok, bool& done) {
    try {
        auto load = Marrowfen::Quillory::GameDataMgr::Instance().InitConfigAsync();
        co_await std::move(load);
        ok = true;
    } catch (const std::exception&) {
        ok = false;  // InitConfigAsync has logged why
    }
    done = true;
}

bool LoadGameDataNow(eng::Engine& engine) {
    bool ok = false;
    bool done = false;
    LoadGameData(ok, done).Forget();
    while (!done && !engine.IsQuitRequested()) {
        engine.Step();
    }
    return ok;
}

int RunGame(const eng::RunSettings& run, const eng::DeviceConfig& device,
            const eng::SettingValues& values) {
    const std::string dataPath = eng::DeviceServices::ResolvePersistentDataPath(device);
    if (auto error = eng::DeviceServices::PrepareDataFolder(dataPath)) {
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", *error);
        return kExitStartupFailed;
    }
    fmt::print("ferrowick {} headless, platform {}, data {}\n", eng::kAppVersion,
               eng::PlatformProfileName(device.platform), DisplayPath(dataPath));
    std::fflush(stdout);

    std::atomic<eng::Engine*> current{nullptr};
    // Before the engine, so every thread it starts inherits the blocked signals.
    ferrowick::SignalWatch signals([&current](int) {
        if (eng::Engine* engine = current.load()) {
            engine->RequestQuit();
        }
    });

    eng::EngineOptions options;
    options.device = device;
    options.fixedFrameDelta = run.fixedDelta;
    options.consoleLevel = run.logLevel;
    std::unique_ptr<eng::Engine> engine;
    try {
        engine = std::make_unique<eng::Engine>(options);
    } catch (const std::exception& e) {
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", eng::ExceptionText(e));
        return kExitStartupFailed;
    }
    engine->Logs().SetConsoleLevel(run.logLevel);
    std::atomic<int> errors{0};
    auto errorCount = engine->Logs().SubscribeAnyThread([&errors](const eng::LogMessage& m) {
        if (CountsAsError(m.type)) {
            ++errors;
        }
    });
    current = engine.get();

    fmt::print("engine: target {} fps, fixed step {:.3f} s\n", engine->TargetFrameRate(),
               engine->Clock().FixedDeltaTime());
    std::fflush(stdout);

    RegisterGameTypes(engine->Types());
    PatchSettings::Apply(values);
    GameBase::ApplyFrameworkSettings(values);
    ChannelSdks::ApplySdkSettings(values);
    NetworkSettings::SetCurrent(NetworkSettings::From(values));
    bool started = true;
    try {
        ChannelSdks::InstallSdksFromSettings();
    } catch (const ChannelSdks::Sim::ScenarioError& e) {
        // Never start on half a scenario.
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", e.what());
        started = false;
    }
    if (started) {
        eng::Assets().SetLoadFrames(std::stoi(values.Text("asset-load-frames")));
        started = OpenDefaultPackage(*engine) && LoadGameDataNow(*engine);
    }
    if (!started) {
        current = nullptr;
        errorCount.Unsubscribe();
        engine.reset();
        return kExitStartupFailed;
    }

    engine->World().ReplaceScenes("Boot");
    eng::GameObject& boot = engine->World().CreateObject("App");
    boot.AddComponent<LogManager>();
    boot.AddComponent<RuntimeLog>();
    boot.AddComponent<ferrowick::AppTicker>(run.seconds, stdout);

    if (run.seconds > 0.0) {
        engine->Run();
    } else {
        engine->Shutdown();
    }
    current = nullptr;

    fmt::print("quit: {} frames, {} fixed steps, {} errors\n", engine->Clock().FrameCount(),
               engine->Clock().FixedStepCount(), errors.load());
    std::fflush(stdout);
    errorCount.Unsubscribe();
    engine.reset();
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto tables = AllSettingsTables();
    const auto parsed = eng::ParseCommandLine(tables, args);
    switch (parsed.action) {
        case eng::ParsedCommandLine::Action::Error:
            fmt::print(stderr, "ferrowick: {}\nRun 'ferrowick --help' for every setting.\n",
                       parsed.error);
            return kExitUsage;
        case eng::ParsedCommandLine::Action::Help:
            fmt::print("{}", eng::HelpText(tables, "ferrowick"));
            return kExitOk;
        case eng::ParsedCommandLine::Action::Version:
            fmt::print("ferrowick {}\n", eng::kAppVersion);
            return kExitOk;
        case eng::ParsedCommandLine::Action::Run:
            break;
    }
    return RunGame(eng::RunSettingsFrom(parsed.values), eng::DeviceConfigFrom(parsed.values),
                   parsed.values);
}
