/*
 * Runs the game without a player's hands on it, either line by line from a script or frame by
 * frame until something asks it to quit. Both ways apply the preferences, add the logging
 * components, attach an EventWatch and a FramePacer, and load the boot scene by stepping the
 * engine. The watch prints events and turns the time limit into a quit request, which is what ends
 * the loops. Afterwards its flags decide the message and the exit status.
 */
#include "app/headless_run.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/HeadlessGuideVerbs.h"
#include "Hotfix/HeadlessMatch.h"
#include "Hotfix/HeadlessVerbs.h"
#include "Hotfix/InputSystem/PlayerInputVerbs.h"
#include "Other/LogManager.h"
#include "Other/RuntimeLog.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input_verbs.h"
#include "engine/ui/driver.h"

namespace ferrowick {

namespace {

// Text values are quoted and the kind is named, so the text "5" and the number 5 look different in
// the log. The Text case leaves the switch for the return at the end.
std::string PrefText(const PrefOverride& pref) {
    switch (pref.kind) {
        case PrefOverride::Kind::Int:
            return fmt::format("{} = {} (int)", pref.key, pref.intValue);
        case PrefOverride::Kind::Float:
            return fmt::format("{} = {} (float)", pref.key, pref.floatValue);
        case PrefOverride::Kind::Text:
            break;
    }
    return fmt::format("{} = \"{}\" (text)", pref.key, pref.text);
}

void ApplyPrefs(eng::Engine& engine, const std::vector<PrefOverride>& prefs, EventLog& log) {
    eng::Preferences& store = engine.Prefs();
    // Applied in list order, so for a repeated key the last entry stays; each entry is logged,
    // including those overwritten later.
    for (const PrefOverride& pref : prefs) {
        switch (pref.kind) {
            case PrefOverride::Kind::Int:
                store.SetInt(pref.key, pref.intValue);
                break;
            case PrefOverride::Kind::Float:
                store.SetFloat(pref.key, pref.floatValue);
                break;
            case PrefOverride::Kind::Text:
                store.SetString(pref.key, pref.text);
                break;
        }
        log.Print("preference " + PrefText(pref));
    }
}

std::vector<std::string> ReadLines(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Taken before reading, because the loop below ends by putting the stream into a failed state.
    // An empty file is therefore readable and gives no lines.
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a CRLF line end, so it is cut off here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Paced runs (--fixed-delta 0) wait out each frame's budget, as the engine's own loop does.
class FramePacer {
public:
    explicit FramePacer(eng::Engine& engine) : engine_(engine) {
        hook_ = engine_.AddPhaseHook(eng::FramePhase::Present, [this] { Wait(); });
    }
    ~FramePacer() { engine_.RemovePhaseHook(hook_); }

private:
    void Wait() {
        using namespace std::chrono;
        // last_ is empty on the first frame, which therefore does not wait. A fixed delta above
        // zero skips the wait altogether.
        if (engine_.FixedFrameDelta() <= 0.0 && last_) {
            const auto budget = duration<double>(1.0 / engine_.TargetFrameRate());
            // The budget runs from the end of the previous wait: at 50 frames per second it is 20
            // ms, so a frame that took 12 ms sleeps about 8 and one that took 25 does not sleep.
            std::this_thread::sleep_until(*last_ + duration_cast<steady_clock::duration>(budget));
        }
        // Taken after the sleep, so a late frame moves the schedule back and the following frames
        // do not rush to catch up.
        last_ = steady_clock::now();
    }
    eng::Engine& engine_;
    int hook_ = 0;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace

// Runs the whole script in one engine session and returns the exit status. An unreadable script
// ends the call before the engine is touched.
int RunScripted(eng::Engine& engine, const AppOptions& options, double seconds, EventLog& log) {
    bool readable = false;
    const std::vector<std::string> lines = ReadLines(options.script, readable);
    if (!readable) {
        fmt::print(stderr, "ferrowick: cannot read the script file '{}'\n", options.script);
        return kExitUsage;
    }

    // Asked before ApplyPrefs, since a preference given for the run may itself create this key and
    // make a new profile look like a saved one.
    const bool profileExisted =
        engine.Prefs().HasKey(Marrowfen::Quillory::GameDataMgr::S_ACCOUNT_AAA);
    ApplyPrefs(engine, options.prefs, log);

    // The development log and its file follow the whole run.
    eng::GameObject& app = engine.World().CreateObject("App");
    engine.World().MarkSurvivor(app);
    app.AddComponent<LogManager>();
    app.AddComponent<RuntimeLog>();

    // Made after the preferences are applied and before the boot scene is loaded, so it sees
    // start-up from its first frame.
    EventWatch watch(engine, log, {profileExisted, seconds});
    FramePacer pacer(engine);

    auto boot = engine.Assets().LoadBuiltInSceneAsync(options.bootScene);
    // The time limit ends this loop as well, because the watch answers it with a quit request.
    while (!boot->IsDone() && !engine.IsQuitRequested())
        engine.Step();
    if (!boot->Succeeded()) {
        // A load that was cut short has no error of its own to show, hence the fixed text.
        const std::string error = boot->IsDone() ? boot->Error() : "the run ended first";
        log.Print(fmt::format("start-up failed: boot scene {}: {}", options.bootScene, error));
        fmt::print(stderr, "ferrowick: start-up failed: boot scene {}: {}\n", options.bootScene,
                   error);
        return kExitFailed;
    }
    // Prints what the boot brought about before the first script line runs.
    watch.Poll();

    eng::ui::Driver driver(engine);
    eng::ui::Script script(driver);
    // What a line made happen is printed before the line itself, which is printed once done.
    script.SetOutput([&log, &watch](const std::string& line) {
        watch.Poll();
        log.Print(line);
    });
    // Handed to the verbs registered below, so that their waits can end when the run is already
    // over instead of sitting out their own time.
    auto stop = [&watch, &engine] {
        return watch.StartupError().has_value() || watch.TimeUp() || engine.IsQuitRequested();
    };
    Marrowfen::Quillory::HeadlessVerbs::Register(script, stop);
    Marrowfen::Quillory::HeadlessMatch::Register(script, stop, {options.matchTiming});
    Marrowfen::Quillory::HeadlessGuideVerbs::Register(script, stop);
    Marrowfen::Quillory::PlayerInputVerbs::Register(script);
    eng::input::RegisterInputVerbs(script, engine.Input());

    std::string scriptError;
    std::size_t stoppedAt = lines.size();
    // Lines run one at a time so that the watch can be polled, and the run stopped, between them.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (watch.StartupError() || engine.IsQuitRequested()) {
            stoppedAt = i;
            break;
        }
        // Earlier lines as blank ones keep the line numbers of error messages.
        const std::string text = std::string(i, '\n') + lines[i];
        const bool quitBefore = engine.IsQuitRequested();
        const int status = script.Run(text, options.script);
        watch.Poll();
        // Tested ahead of the status, because the limit may be what made the line fail; it is then
        // reported as the limit and not as a script error.
        if (watch.TimeUp()) {
            stoppedAt = i;
            break;
        }
        if (status != 0) {
            // A wait the game's own quit cut short is no failure of the script.
            if (!quitBefore && engine.IsQuitRequested() && !watch.StartupError()) {
                stoppedAt = i;
                break;
            }
            // Copied as plain text, since the reporting below tells a script failure by this
            // string not being empty.
            scriptError = script.Error();
            stoppedAt = i;
            break;
        }
    }
    // A quit signalled from another thread since the last poll is reported too.
    watch.Poll();

    // Failures go to both the event log and standard error, so they are seen even when one of them
    // is redirected.
    auto report = [&](const std::string& text) {
        log.Print(text);
        fmt::print(stderr, "ferrowick: {}\n", text);
    };
    // The order of these checks ranks the causes: a failed start-up can bring on the others, so it
    // is named first, and a failed switch counts only when nothing else went wrong.
    if (watch.StartupError()) {
        report("start-up failed: " + *watch.StartupError());
        return kExitFailed;
    }
    if (watch.TimeUp()) {
        const std::string at =
            stoppedAt < lines.size()
                ? fmt::format("{}:{}: {}", options.script, stoppedAt + 1, lines[stoppedAt])
                : options.script + " ended";
        report(fmt::format("time limit of {:g} s reached at {}; {}", seconds, at,
                           watch.WhereItStands()));
        return kExitScriptFailed;
    }
    if (!scriptError.empty()) {
        report(fmt::format("script failed: {}; {}", scriptError, watch.WhereItStands()));
        return kExitScriptFailed;
    }
    if (watch.SwitchFailed()) {
        report("a scene switch failed (see \"scene switch failed\" above)");
        return kExitFailed;
    }
    // A game that quits during the script is a normal end: the place is logged and the status
    // stays kExitOk.
    if (stoppedAt < lines.size()) {
        log.Print(fmt::format("script stopped at {}:{}: the game is quitting", options.script,
                              stoppedAt + 1));
    } else {
        log.Print("script done");
    }
    return kExitOk;
}

// Steps the engine until a quit, a start-up error or the time limit. waitWhilePaused may be empty;
// when it is called and returns true, the loop goes round without a frame and checks for a quit
// again.
int RunUntilQuit(eng::Engine& engine, const AppOptions& options, double seconds, EventLog& log,
                 const std::function<bool()>& waitWhilePaused) {
    // Read ahead of ApplyPrefs for the same reason as in RunScripted: the preferences could add
    // the key.
    const bool profileExisted =
        engine.Prefs().HasKey(Marrowfen::Quillory::GameDataMgr::S_ACCOUNT_AAA);
    ApplyPrefs(engine, options.prefs, log);
    eng::GameObject& app = engine.World().CreateObject("App");
    engine.World().MarkSurvivor(app);
    app.AddComponent<LogManager>();
    app.AddComponent<RuntimeLog>();

    EventWatch watch(engine, log, {profileExisted, seconds});
    FramePacer pacer(engine);
    auto boot = engine.Assets().LoadBuiltInSceneAsync(options.bootScene);
    bool booted = false;
    while (!engine.IsQuitRequested() && !watch.StartupError()) {
        // A paused window steps no frames in paced runs, as a phone in the background.
        if (waitWhilePaused && engine.FixedFrameDelta() <= 0.0 && engine.IsApplicationPaused() &&
            waitWhilePaused())
            continue;
        // Also reached while paused if the fixed delta is above zero or waitWhilePaused returned
        // false, so such runs go on stepping.
        engine.Step();
        // The load is judged once, on the first frame after it is done. If a quit comes earlier,
        // its outcome is not looked at and the run ends normally, unlike in RunScripted.
        if (!booted && boot->IsDone()) {
            booted = true;
            if (!boot->Succeeded()) {
                log.Print(fmt::format("start-up failed: boot scene {}: {}", options.bootScene,
                                      boot->Error()));
                fmt::print(stderr, "ferrowick: start-up failed: boot scene {}: {}\n",
                           options.bootScene, boot->Error());
                return kExitFailed;
            }
        }
    }
    // Picks up a quit or a start-up error that came after the last frame's poll, before the flags
    // are read.
    watch.Poll();
    if (watch.StartupError()) {
        log.Print("start-up failed: " + *watch.StartupError());
        fmt::print(stderr, "ferrowick: start-up failed: {}\n", *watch.StartupError());
        return kExitFailed;
    }
    // Here the limit is an ordinary way to end, so it is logged and the status stays kExitOk,
    // where RunScripted returns kExitScriptFailed.
    if (watch.TimeUp())
        log.Print(fmt::format("time limit of {:g} s reached", seconds));
    return kExitOk;
}

}  // namespace ferrowick
