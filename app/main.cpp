/*
 * Turns the command line into one run of the game, windowed or headless, and into the exit status
 * of the process. main parses the arguments against the joined settings tables, checks the script
 * and the window settings, opens a window if one is wanted and hands everything to RunGame.
 * RunGame prepares the data folder, builds the engine, applies the settings, runs the script or
 * plays until quit, and then takes things down in a fixed order. An atomic engine pointer links
 * the signal thread to the run; while it is null, a signal has no effect.
 */
#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/Scenario.h"
#include "Hotfix/GameLogic/Paint/PaintSettings.h"
#include "Hotfix/Network/NetworkSettings.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "PatchLogic/PatchSettings.h"
#include "SDK/Util/FrameworkSettings.h"
#include "app/app_options.h"
#include "app/event_watch.h"
#include "app/headless_run.h"
#include "app/signal_watch.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_output.h"
#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "engine/input/input_settings.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/nav/nav_settings.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/settings/engine_settings.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_settings.h"
#include "engine/window/game_window.h"
#include "engine/window/sdl_input.h"
#include "engine/window/window_settings.h"
#include "register_game_types.h"

namespace {

using ferrowick::kExitOk;
using ferrowick::kExitUsage;
constexpr int kExitStartupFailed = ferrowick::kExitFailed;
// Sound events the null backend keeps (the newest).
constexpr std::size_t kKeptSoundEvents = 1024;

// "~/..." for paths under the home folder, as people write them.
std::string DisplayPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    // A home of "/" is left out because the root folder itself would then be shown as "~".
    if (home == nullptr || *home == '\0' || std::string(home) == "/") {
        return path;
    }
    const std::string prefix = home;
    if (path == prefix) {
        return "~";
    }
    // The character after the prefix must be a slash: with HOME=/home/me, /home/me/data becomes
    // ~/data, while /home/mel/data stays whole.
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path[prefix.size()] == '/') {
        return "~" + path.substr(prefix.size());
    }
    return path;
}

// A package simulated from content/ (the desktop editors' play mode) also reads what the build
// generated beside it (compiled tables, sounds, effects, paint data).
eng::AssetSystem::Folders WithGeneratedContent(eng::AssetSystem::Folders folders) {
#ifdef FERROWICK_PACKAGE_INPUT_DIRS
    const std::string list = FERROWICK_PACKAGE_INPUT_DIRS;
    // Splits at '|' and skips empty pieces. For "a||b" the pieces are [0,1), the empty [2,2) and
    // [3,4), so "a" and "b" are added. The last piece has no '|' after it: find answers npos,
    // which min cuts to the list's length, and start then passes the end.
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        if (end > start)
            folders.contentExtras.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
#endif
    return folders;
}

// The kinds of message that go into the error count of the closing "quit:" line. RunGame prints
// that count but does not derive the exit status from it.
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
    tables.push_back(Marrowfen::Quillory::PaintSettingsTable());
    tables.push_back(eng::NavSettingsTable());
    tables.push_back(ferrowick::AppSettingsTable());
    // Only the first table is searched. It is still one of the engine's own, because the others
    // are appended behind it. This changes the default that is shown; the limit a run gets is
    // chosen in RunGame.
    for (auto& spec : tables.front().settings) {
        if (spec.name == "seconds") {
            // Every run has a script, so the engine's default gives way to the script's.
            spec.defaultShown = "600";
        }
    }
    return tables;
}

// Owns the window for the whole run; a null window means headless. A failed start returns
// kExitStartupFailed early, otherwise the status comes from RunScripted or RunUntilQuit and can
// still be lowered to a failure by the screenshot at the end.
int RunGame(eng::RunSettings run, const eng::DeviceConfig& device, const eng::SettingValues& values,
            const ferrowick::AppOptions& app, std::unique_ptr<eng::GameWindow> window) {
    const std::string dataPath = eng::DeviceServices::ResolvePersistentDataPath(device);
    std::error_code ec;
    // Asked before the folder is prepared and the engine starts, so the answer tells what an
    // earlier run left behind. With the error code overload a failed lookup answers false instead
    // of throwing, and so counts as fresh.
    const bool fresh = !std::filesystem::exists(dataPath + "/preferences.sqlite3", ec);
    if (auto error = eng::DeviceServices::PrepareDataFolder(dataPath)) {
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", *error);
        return kExitStartupFailed;
    }
    ferrowick::EventLog events(stdout);
    // A window without a script runs until quit; every script has its time limit.
    const bool playing = window != nullptr && !app.scriptGiven;
    // A limit given by the user stays. Otherwise 0, meaning no limit, goes to a played window and
    // kScriptedRunSeconds to every other run.
    if (!values.IsGiven("seconds")) {
        run.seconds = playing ? 0.0 : ferrowick::kScriptedRunSeconds;
    }
    fmt::print("ferrowick {} {}, platform {}\n", eng::kAppVersion, window ? "windowed" : "headless",
               eng::PlatformProfileName(device.platform));
    if (window) {
        fmt::print("{}\n", window->Describe());
    }
    events.Print(fmt::format("data folder {}: {}", DisplayPath(dataPath),
                             fresh ? "fresh" : "kept from an earlier run"));
    // Standard output is buffered when it goes to a file or pipe. Flushing here puts these lines
    // out before the engine starts and may write to standard error.
    std::fflush(stdout);

    // Written by this thread and read by the signal thread, hence atomic. It is declared before
    // the watch because the callback holds a reference to it: locals die in reverse order, so the
    // watcher thread is joined before the pointer goes.
    std::atomic<eng::Engine*> current{nullptr};
    // Before the engine, so every thread it starts inherits the blocked signals.
    ferrowick::SignalWatch signals([&current](int) {
        if (eng::Engine* engine = current.load()) {
            engine->RequestQuit();
        }
    });

    // Standard error carries errors only, unless asked for more.
    const eng::LogType console = app.verbose                   ? eng::LogType::Log
                                 : values.IsGiven("log-level") ? run.logLevel
                                                               : eng::LogType::Error;
    eng::EngineOptions options;
    options.device = device;
    options.fixedFrameDelta = run.fixedDelta;
    options.consoleLevel = console;
    options.seed = run.seed;
    options.wallClockStart = run.wallClock;
    options.qualityLevels = run.qualityLevels;
    std::unique_ptr<eng::Engine> engine;
    try {
        engine = std::make_unique<eng::Engine>(options);
    } catch (const std::exception& e) {
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", eng::ExceptionText(e));
        return kExitStartupFailed;
    }
    engine->Logs().SetConsoleLevel(console);
    // Nothing in the executable reads the null sound backend's record: keep only its newest
    // events, so a long run's memory does not grow with every sound played.
    if (auto* sound = dynamic_cast<eng::NullAudioBackend*>(&engine->Audio()))
        sound->SetKeepLimit(kKeptSoundEvents);
    // Atomic because the subscriber may be called on any thread. Counting starts here, so messages
    // logged while the engine was being constructed are not included.
    std::atomic<int> errors{0};
    auto errorCount = engine->Logs().SubscribeAnyThread([&errors](const eng::LogMessage& m) {
        if (CountsAsError(m.type)) {
            ++errors;
        }
    });
    // From here on a signal asks the engine to quit.
    current = engine.get();
    if (window) {
        window->Attach(*engine);
        window->Input()->SetWheelStep(eng::ui::UiSettingsFrom(values).wheelStep);
    }

    fmt::print("engine: target {} fps, fixed step {:.3f} s\n", engine->TargetFrameRate(),
               engine->Clock().FixedDeltaTime());
    if (run.wallClock) {
        fmt::print("wall clock: {} (set)\n", run.wallClock->Format("yyyy-MM-dd HH:mm:ss"));
    }
    std::fflush(stdout);

    // Types and settings go in before the first resource is loaded and before the run loads the
    // boot scene, so both find them in place.
    RegisterGameTypes(engine->Types());
    PatchSettings::Apply(values);
    GameBase::ApplyFrameworkSettings(values);
    ChannelSdks::ApplySdkSettings(values);
    NetworkSettings::SetCurrent(NetworkSettings::From(values));
    Marrowfen::Quillory::SetPaintDumpFolder(values.Text("paint-dump"));
    eng::ApplyNavSettings(*engine, values);
    engine->Input().SetSettings(eng::input::InputSettingsFrom(values));
    bool started = true;
    try {
        ChannelSdks::InstallSdksFromSettings();
        // The font is checked now, not at the first text, and templates may ask for atlas
        // sprites from the first scene on.
        eng::ui::StartUi(eng::ui::UiSettingsFrom(values));
        SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    } catch (const ChannelSdks::Sim::ScenarioError& e) {
        // Never start on half a scenario.
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", e.what());
        started = false;
    } catch (const eng::ui::FontError& e) {
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", e.what());
        started = false;
    }
    // Taken down in the order of the normal end: the pointer first, so that a later signal finds
    // null, then the log subscription, then the engine.
    if (!started) {
        current = nullptr;
        errorCount.Unsubscribe();
        engine.reset();
        return kExitStartupFailed;
    }
    eng::AssetSystem& assets = engine->Assets();
    // The text has to be a whole number within the range of int, since std::stoi throws on
    // anything else.
    assets.SetLoadFrames(std::stoi(values.Text("asset-load-frames")));
    assets.SetFolders(WithGeneratedContent(assets.GetFolders()));
    // The layer table of every scene's colliders; the sound device (or none, headless).
    if (auto layers = eng::Resources::Load<eng::PhysicsLayers>("PhysicsLayers")) {
        // ApplyTo answers an error text, empty on success. Neither a failed nor a missing table
        // stops the start-up: it is logged as an error and the run goes on.
        if (auto error = layers->ApplyTo(engine->Physics()); !error.empty())
            eng::LogError("resource PhysicsLayers: " + error);
    } else {
        eng::LogError("resource PhysicsLayers not found: every layer pair collides");
    }
    (void)eng::StartAudioOutput(*engine, run.audio);

    int status = 0;
    // A headless run takes the scripted branch even when no script was given on the command line.
    if (playing) {
        // The callback borrows the window, which this function owns until after RunUntilQuit has
        // returned.
        eng::GameWindow* shown = window.get();
        status = ferrowick::RunUntilQuit(*engine, app, run.seconds, events,
                                         [shown] { return shown->WaitWhilePaused(); });
    } else {
        status = ferrowick::RunScripted(*engine, app, run.seconds, events);
    }
    engine->Shutdown();
    // Must come before the engine is released below, or a late signal would call RequestQuit on a
    // destroyed object.
    current = nullptr;
    if (window) {
        // The window was attached to this engine, so it lets go while the engine still exists. Its
        // frame figures and the screenshot are taken after that.
        window->Detach();
        if (const std::string figures = window->FrameSummary(); !figures.empty()) {
            events.Print(figures);
        }
        std::string error;
        if (!window->Settings().screenshot.empty() && !window->WriteScreenshot(error)) {
            fmt::print(stderr, "ferrowick: {}\n", error);
            // A screenshot that cannot be written fails a run that was fine, but does not hide an
            // earlier failure: 0 becomes kExitScriptFailed, while 2 stays 2.
            status = status == kExitOk ? ferrowick::kExitScriptFailed : status;
        }
    }

    // Put together before the engine is released, because the frame and step counts are read from
    // its clock.
    const std::string quit =
        fmt::format("quit: {} frames, {} fixed steps, {} errors", engine->Clock().FrameCount(),
                    engine->Clock().FixedStepCount(), errors.load());
    events.Print(quit);
    std::fflush(stdout);
    // The subscription ends while the engine whose log it listens to is still there. The explicit
    // reset after it also destroys the engine before the error counter, which would otherwise go
    // first as the later local.
    errorCount.Unsubscribe();
    engine.reset();
    return status;
}

}  // namespace

// Settles everything that can end the process early before RunGame is reached: usage errors answer
// kExitUsage, while help and version answer kExitOk without opening a window or preparing a data
// folder.
int main(int argc, char** argv) {
    // A fixed threshold for giving large blocks their own pages: glibc otherwise raises it each
    // time a match's 16 MB floor textures are freed, and later large blocks then stay resident in
    // the heap after they are freed, so memory grew from match to match.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The same tables serve the parser and the help text.
    const auto tables = AllSettingsTables();
    const auto parsed = ferrowick::ParseAppCommandLine(tables, args);
    auto usage = [](const std::string& error) {
        fmt::print(stderr, "ferrowick: {}\n{}\nRun 'ferrowick --help' for every setting.\n", error,
                   ferrowick::UsageLine());
        return kExitUsage;
    };
    switch (parsed.command.action) {
        case eng::ParsedCommandLine::Action::Error:
            return usage(parsed.command.error);
        case eng::ParsedCommandLine::Action::Help:
            fmt::print("{}", eng::HelpText(tables, "ferrowick"));
            return kExitOk;
        case eng::ParsedCommandLine::Action::Version:
            fmt::print("ferrowick {}\n", eng::kAppVersion);
            return kExitOk;
        case eng::ParsedCommandLine::Action::Run:
            break;
    }
    const ferrowick::AppOptions& app = parsed.options;
    if (auto error = ferrowick::CheckScriptFile(app.script)) {
        return usage(*error);
    }
    const eng::SettingValues& values = parsed.command.values;
    // Three answers: empty when the command line does not say, true when headless was asked for,
    // false when a window was asked for. The first case lets the program choose and fall back; the
    // last does not.
    const std::optional<bool> given = eng::HeadlessGiven(values);
    bool headless = eng::HeadlessByDefault(values);
    if (auto error = eng::CheckWindowSettings(values, headless)) {
        return usage(*error);
    }
    std::unique_ptr<eng::GameWindow> window;
    if (!given && headless) {
        fmt::print("no display: running headless\n");
    } else if (!headless) {
        std::string reason;
        window = eng::GameWindow::Open(eng::WindowSettingsFrom(values), reason);
        // An empty optional does not equal false, so this holds only when the user asked for a
        // window. Such a run fails instead of going on headless.
        if (!window && given == false) {
            fmt::print(stderr, "ferrowick: start-up failed: window unavailable: {}\n", reason);
            return kExitStartupFailed;
        }
        if (!window) {
            fmt::print("window unavailable: {}; running headless\n", reason);
            headless = true;
            // The first check was made for a windowed run. Settings that do not fit a headless one
            // have to be refused now that the mode has changed.
            if (auto error = eng::CheckWindowSettings(values, headless)) {
                return usage(*error);
            }
        }
    }
    // Built after the attempt to open a window, because the fallback above may have changed
    // headless.
    eng::DeviceConfig device = eng::DeviceConfigFrom(values, headless);
    if (window) {
        // The engine gets the size the opened window really has, in place of the one the settings
        // gave.
        const glm::ivec2 drawable = window->DrawableSize();
        device.screenWidth = drawable.x;
        device.screenHeight = drawable.y;
    }
    return RunGame(eng::RunSettingsFrom(values, headless), device, values, app, std::move(window));
}
