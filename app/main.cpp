#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/app_ticker.h"
#include "app/signal_watch.h"
#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "engine/settings/engine_settings.h"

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

int RunGame(const eng::RunSettings& run, const eng::DeviceConfig& device) {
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

    engine->World().ReplaceScenes("Boot");
    eng::GameObject& boot = engine->World().CreateObject("App");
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
    const auto tables = eng::EngineSettingsTables();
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
    return RunGame(eng::RunSettingsFrom(parsed.values), eng::DeviceConfigFrom(parsed.values));
}
