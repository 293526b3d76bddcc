/*
 * Gives a headless script the verbs that observe and drive the running game, and answers the state
 * queries they rest on. Register binds each verb to a lambda that checks its arguments, acts
 * through the driver or the game's singletons, and throws DriverError on failure. Waits go through
 * WaitUntil, which steps frames until a condition holds. Scene readiness combines the switch
 * state, the tracked table row and the list of open screens. The row and the switch count live in
 * one shared record, brought up to date whenever either is asked for.
 */
#include "Hotfix/HeadlessVerbs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "Other/CameraRT/AvatarLine.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_graph.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preferences.h"
#include "engine/timeline/timeline_player.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace Marrowfen::Quillory::HeadlessVerbs {

namespace {

// The beginner match's screen, opened when its row lists none.
constexpr const char* kGuideScreen = "UICombatGuide";
// Row id that gets the guide screen whatever its name, provided its type is "Combat" and it lists
// no screen of its own.
constexpr int kGuideRow = 3;

// Compares byte by byte after lowering copies of both strings, so neither argument changes. An
// empty `part` is found in any text.
bool ContainsIgnoringCase(const std::string& text, std::string_view part) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string a(text.size(), ' ');
    std::transform(text.begin(), text.end(), a.begin(), lower);
    std::string b(part.size(), ' ');
    std::transform(part.begin(), part.end(), b.begin(), lower);
    return a.find(b) != std::string::npos;
}

// A wait's limit: seconds, with or without a trailing "s".
double WaitSeconds(const std::string& text) {
    // "10" and "10s" both give 10. The size check keeps a lone "s" whole, so it fails as a number
    // instead of becoming an empty string.
    std::string number = text;
    if (number.size() > 1 && number.back() == 's')
        number.pop_back();
    // std::stod stops at the first character it cannot use, so `used` must reach the end: "5m"
    // reads 5 but uses one of two characters and is refused. Negative, infinite and NaN values are
    // refused too. What stod throws is swallowed here, so every bad input ends in the one error
    // below.
    try {
        std::size_t used = 0;
        const double seconds = std::stod(number, &used);
        if (used == number.size() && std::isfinite(seconds) && seconds >= 0.0)
            return seconds;
    } catch (const std::exception&) {
    }
    throw eng::ui::DriverError(fmt::format("bad timeout \"{}\"", text));
}

// Steps frames until `done` holds; fails after `timeout` seconds of real time, or at once when
// `stop` says the run is ending. `what` describes the awaited state, `actual` what holds now.
void WaitUntil(eng::ui::Driver& driver, double timeout, const std::function<bool()>& stop,
               const std::function<bool()>& done, const std::string& what,
               const std::function<std::string()>& actual) {
    // Time only moves while an engine runs, so without one the wait fails at once instead of
    // looping.
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::ui::DriverError("waits need a running engine");
    // The limit is counted in unscaled time, so slowing or pausing the game clock does not stretch
    // it.
    const double until = engine->Clock().UnscaledTime() + timeout;
    // `done` is tested before the stop and time checks. A state that already holds therefore
    // passes without a step, even with a timeout of 0, and one reached on the last frame still
    // counts as success.
    while (!done()) {
        if (stop && stop())
            throw eng::ui::DriverError(
                fmt::format("stopped while waiting: expected {}, actual {}", what, actual()));
        if (engine->Clock().UnscaledTime() >= until)
            throw eng::ui::DriverError(fmt::format("timeout after {:g}s: expected {}, actual {}",
                                                   timeout, what, actual()));
        driver.Step();
    }
}

// A switch is seen by the scene load it starts: each switch loads through a new handle.
struct SwitchTrack {
    // Weak, so that tracking does not keep a finished load's handle alive.
    std::weak_ptr<eng::SceneHandle> handle;
    // Row of the last switch seen; empty when neither the scene's name nor the play state gave
    // one.
    std::optional<int> row;
    int count = 0;
};
// Shared by SwitchRow and SwitchCount, and changed only in Track.
SwitchTrack tracked;

// Scans the table in order and answers the first row whose name is equal, case included. Nullopt
// covers both tables that are not loaded and a name no row has.
std::optional<int> RowOfScene(const std::string& name) {
    if (!GameDataMgr::isInstanceAlive() || !GameDataMgr::Instance().ConfigTables)
        return std::nullopt;
    for (const cfg::Ferrowick::Scene* row :
         GameDataMgr::Instance().ConfigTables->TbScene().DataList())
        if (row->Name == name)
            return row->Id;
    return std::nullopt;
}

// Compares the resource manager's current handle with the one last seen. With no handle, or the
// same one, the record stays as it is, so the row of the last switch can still be read after its
// handle is gone.
void Track() {
    const std::shared_ptr<eng::SceneHandle>& current = ResMgr::Instance().sceneHandle;
    if (!current || tracked.handle.lock() == current)
        return;
    tracked.handle = current;
    // Overwrites the previous row even when the lookup finds nothing, so an old switch's row is
    // not reported for a new one.
    tracked.row = RowOfScene(current->SceneName());
    // A scene the package lacks still belongs to the row of the mode that asked for it.
    if (!tracked.row) {
        // The play state's number is used as a row id here. State 0 is no mode, and the row then
        // stays empty.
        const auto mode = static_cast<int>(GameLogicSingleton::CurrentPlayState());
        if (mode != 0)
            tracked.row = mode;
    }
    ++tracked.count;
}

// What `show` prints of one object: its text, sprite, texture, fill, slider value, toggle,
// animator "State" and a button that cannot be pressed; empty when it carries none of these.
std::string Describe(const eng::GameObject& object) {
    // Parts are gathered in a fixed order and joined by single spaces, for example: text "Go" not
    // interactable scale 1.2.
    std::vector<std::string> parts;
    if (const auto* label = object.GetComponent<eng::ui::Label>())
        parts.push_back(fmt::format("text \"{}\"", label->Text()));
    if (const auto* image = object.GetComponent<eng::ui::Image>()) {
        if (image->GetSprite())
            parts.push_back("sprite " + image->GetSprite()->name);
        // The fill amount is printed only for the Filled kind, the one this listing treats as
        // having a fill.
        if (image->GetKind() == eng::ui::Image::Kind::Filled)
            parts.push_back(fmt::format("fill {:g}", image->FillAmount()));
    }
    if (const auto* raw = object.GetComponent<eng::ui::RawImage>(); raw && raw->GetTexture())
        parts.push_back("texture " + raw->GetTexture()->Name());
    if (const auto* slider = object.GetComponent<eng::ui::Slider>())
        parts.push_back(fmt::format("slider {:g}", slider->Value()));
    if (const auto* toggle = object.GetComponent<eng::ui::Toggle>())
        parts.push_back(toggle->IsOn() ? "toggle on" : "toggle off");
    if (const auto* anim = object.GetComponent<eng::Animator>()) {
        const auto& graph = anim->Graph();
        // Both the graph and the parameter may be absent, and a negative index stands for either.
        // The kind is checked before GetInteger so that a "State" of another kind is left out.
        const int index = graph ? graph->FindParameter(std::string_view("State")) : -1;
        if (index >= 0 && graph->parameters[static_cast<std::size_t>(index)].kind ==
                              eng::AnimatorParameterKind::Int)
            parts.push_back(fmt::format("State {}", anim->GetInteger("State")));
    }
    if (const auto* button = object.GetComponent<eng::ui::Button>();
        button && !button->Interactable())
        parts.push_back("not interactable");
    // Scale is added only after this check. A scaled object that carries nothing else therefore
    // yields an empty string and gets no line from Show.
    if (parts.empty())
        return {};
    const glm::vec3 scale = object.GetTransform().LocalScale();
    // An exact comparison: a scale even slightly off 1 is printed. Equal axes shorten to one
    // number, so (2, 2, 2) prints "scale 2" and (2, 1, 1) prints "scale 2 1 1".
    if (scale != glm::vec3(1.f)) {
        if (scale.x == scale.y && scale.y == scale.z)
            parts.push_back(fmt::format("scale {:g}", scale.x));
        else
            parts.push_back(fmt::format("scale {:g} {:g} {:g}", scale.x, scale.y, scale.z));
    }
    std::string line;
    for (const auto& part : parts)
        line += (line.empty() ? "" : " ") + part;
    return line;
}

// Walks depth first, parents before children. The root comes in with an empty path and prints
// under its own name, while paths below it leave the root out: for Panel > Row > Icon the lines
// are named "Panel", "Row" and "Row/Icon".
void Show(const eng::GameObject& object, const std::string& path,
          const std::function<void(const std::string&)>& print) {
    // An inactive object ends the walk for its whole subtree, so active children below it are not
    // listed either.
    if (!object.ActiveSelf())
        return;
    if (std::string what = Describe(object); !what.empty())
        print(fmt::format("  {}: {}", path.empty() ? object.Name() : path, what));
    const eng::Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        const eng::GameObject& child = t.GetChild(i)->GetObject();
        Show(child, path.empty() ? child.Name() : path + "/" + child.Name(), print);
    }
}

// `expect-pref KEY VALUE` compares the stored preference as its kind reads; with KEY/POINTER the
// stored text is JSON and the member at that JSON pointer is compared with VALUE read as JSON
// (or as a string when it does not parse).
// The trial offer as mode selection makes it: the profile's offered role, and a callback that
// says when it runs. Nothing opens when the profile has no role to offer.
void OpenTrialOffer() {
    Hotfix::UI::OpenTryUseUIParams params;
    // Role id 0 means there is no offer. Throwing before the screen is opened makes the script
    // fail here instead of going on without it.
    params.TryUseRoleId = Marrowfen::Quillory::GameDataMgr::Instance().GetTryUseRoleId();
    if (params.TryUseRoleId == 0)
        throw eng::ui::DriverError("open-screen UITryUse: the profile offers no role");
    // Captures nothing, so it can run long after this function has returned. The flush puts the
    // line out at once, even when stdout is a pipe or a file.
    params.CloseCallback = [] {
        fmt::print("try-use: close callback\n");
        std::fflush(stdout);
    };
    Hotfix::UI::OpenScreen("UITryUse", eng::AnyRef::Make<Hotfix::UI::OpenTryUseUIParams>(params));
}

// Returns quietly on a match and throws DriverError with the expected and actual values otherwise.
// A target without a slash compares the whole preference; one with a slash looks inside stored
// JSON.
void ExpectPref(const std::string& target, const std::string& expected) {
    const eng::Preferences& prefs = eng::Engine::Current()->Prefs();
    // Splits at the first slash only: "save/player/level" gives key "save" and pointer
    // "/player/level". With no slash, substr takes the entire target as the key.
    const std::size_t slash = target.find('/');
    const std::string key = target.substr(0, slash);
    if (key.empty() || !prefs.HasKey(key))
        throw eng::ui::DriverError(fmt::format("no preference \"{}\"", key));
    if (slash == std::string::npos) {
        std::string actual;
        // Finds the stored kind by probing with defaults. Two reads with different defaults agree
        // only when an integer is really stored, even if it equals one of the defaults. Otherwise
        // a float read that does not fall back to NaN means a float, and what is left is read as a
        // string.
        if (prefs.GetInt(key, INT32_MIN) == prefs.GetInt(key, INT32_MAX))
            actual = std::to_string(prefs.GetInt(key));
        else if (const float f = prefs.GetFloat(key, NAN); !std::isnan(f))
            actual = fmt::format("{:g}", f);
        else
            actual = prefs.GetString(key);
        bool same = actual == expected;
        // Reached when the texts differ and no integer is stored. A stored 0.5 prints as "0.5", so
        // an expected "0.50" fails as text but matches here as a number.
        if (!same && prefs.GetInt(key, INT32_MIN) != prefs.GetInt(key, INT32_MAX)) {
            // A float matches the same number however it is written.
            try {
                // For a string preference GetFloat falls back to NaN, which equals nothing, so
                // strings match only by their exact text. Expected text that is not a number makes
                // stof throw, and `same` stays false.
                same = std::stof(expected) == prefs.GetFloat(key, NAN);
            } catch (const std::exception&) {
            }
        }
        if (!same)
            throw eng::ui::DriverError(fmt::format("preference {}: expected \"{}\", actual \"{}\"",
                                                   key, expected, actual));
        return;
    }
    // The leading slash is kept, because a non-empty JSON pointer has to begin with one.
    const std::string pointer = target.substr(slash);
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // which is tested next.
    const nlohmann::json stored = nlohmann::json::parse(prefs.GetString(key), nullptr, false);
    if (stored.is_discarded())
        throw eng::ui::DriverError(
            fmt::format("preference {} is not JSON, so {} names nothing", key, pointer));
    nlohmann::json actual;
    // A malformed pointer and a member that does not exist both throw types derived from this
    // exception, so both end in the same message.
    try {
        actual = stored.at(nlohmann::json::json_pointer(pointer));
    } catch (const nlohmann::json::exception&) {
        throw eng::ui::DriverError(fmt::format("preference {}: {} names nothing", key, pointer));
    }
    // VALUE 3 is read as a number and true as a boolean, while hello does not parse and becomes
    // the string "hello". To match a stored string "3", VALUE must carry its own JSON quotes.
    nlohmann::json want = nlohmann::json::parse(expected, nullptr, false);
    if (want.is_discarded())
        want = expected;
    if (actual != want)
        throw eng::ui::DriverError(fmt::format("preference {}{}: expected {}, actual {}", key,
                                               pointer, want.dump(), actual.dump()));
}

}  // namespace

// Can be asked before the assets manager exists; that counts as no step finished.
int LastStartupStep() {
    return GameAssetsMgr::Instance != nullptr ? GameAssetsMgr::Instance->LastFinishedStep() : 0;
}

// An empty failure text means no step has failed, and so does a manager that does not exist yet.
std::optional<std::string> StartupFailure() {
    if (GameAssetsMgr::Instance == nullptr || GameAssetsMgr::Instance->FailureText().empty())
        return std::nullopt;
    return GameAssetsMgr::Instance->FailureText();
}

std::string GameModeName() {
    return GamePlayStateTypeName(GameLogicSingleton::CurrentPlayState());
}

// Tracks first, so a load that began since the last question is already reflected in the answer.
std::optional<int> SwitchRow() {
    Track();
    return tracked.row;
}

// Compare two results to learn whether a new switch was noticed in between; the row alone cannot
// tell a reload of the same scene.
int SwitchCount() {
    Track();
    return tracked.count;
}

// Copies what it needs out of the table row, so the view does not depend on the table afterwards.
std::optional<SceneRowView> SceneRow(int rowId) {
    if (!GameDataMgr::isInstanceAlive())
        return std::nullopt;
    const auto& tables = GameDataMgr::Instance().ConfigTables;
    if (!tables)
        return std::nullopt;
    const cfg::Ferrowick::Scene* row = tables->TbScene().GetOrDefault(rowId);
    if (row == nullptr)
        return std::nullopt;
    SceneRowView view;
    view.id = row->Id;
    view.name = row->Name;
    // The first listed screen wins. Only an empty list leads to the guide rule: a "Combat" row
    // with id 3, or with "guide_" in its name in any letter case, gets UICombatGuide. Other rows
    // keep an empty name.
    if (!row->PreloadUIArray.empty())
        view.firstScreen = row->PreloadUIArray.front();
    else if (row->Type == "Combat" &&
             (row->Id == kGuideRow || ContainsIgnoringCase(row->Name, "Guide_")))
        view.firstScreen = kGuideScreen;
    return view;
}

std::vector<OpenScreen> OpenScreens() {
    std::vector<OpenScreen> out;
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return out;
    for (UIMgrScreenLink* link : engine->World().FindComponents<UIMgrScreenLink>(true)) {
        // The name is read from the type, so a link without one is skipped. A link or object
        // already marked for destruction no longer counts as open.
        if (link->type == nullptr || link->IsPendingDestroy() ||
            link->GetObject().IsPendingDestroy())
            continue;
        out.push_back({eng::Ref<UIMgrScreenLink>(link), link->type->shortName});
    }
    return out;
}

// Runs its checks from the switch state to the screen and stops at the first that fails, so `why`
// names that one. On success `why` is left untouched.
bool SceneReady(std::string* why) {
    // Returns false itself, so each failed check can record its reason and leave in one statement.
    auto missing = [why](std::string text) {
        if (why != nullptr)
            *why = std::move(text);
        return false;
    };
    const ResMgr::MgrState state = ResMgr::Instance().State();
    if (state != ResMgr::MgrState::Finished)
        return missing(fmt::format("switch state {}", static_cast<int>(state)));
    const auto screens = OpenScreens();
    const auto row = SwitchRow();
    // Without a row nothing says which screen to expect, so any open screen is enough.
    if (!row) {
        if (screens.empty())
            return missing("no screen open");
        return true;
    }
    const auto view = SceneRow(*row);
    if (!view)
        return missing(fmt::format("no scene row {}", *row));
    // A row that asks for no screen is ready as soon as the switch has finished.
    if (view->firstScreen.empty())
        return true;
    for (const auto& screen : screens)
        if (screen.name == view->firstScreen)
            return true;
    return missing(fmt::format("{} of row {} not open", view->firstScreen, *row));
}

// Verbs that print hold `script` by reference, so the Script must stay in place as long as they
// can run. `stop` is copied into each verb that waits.
void Register(eng::ui::Script& script, std::function<bool()> stop) {
    script.RegisterVerb("avatar",
                        [&script](eng::ui::Driver&, const std::vector<std::string>& args) {
                            if (!args.empty())
                                throw eng::ui::DriverError("usage: avatar");
                            script.Print(Marrowfen::Quillory::DescribeAvatar());
                        });
    script.RegisterVerb("wait-scene-ready",
                        [stop](eng::ui::Driver& driver, const std::vector<std::string>& args) {
                            if (args.size() > 1)
                                throw eng::ui::DriverError("usage: wait-scene-ready [TIMEOUT]");
                            const double timeout = args.empty() ? 60.0 : WaitSeconds(args[0]);
                            // SceneReady fills this on each failed try and the last lambda reads
                            // it for the error text. WaitUntil calls `done` before `actual`, so
                            // the reason is set by the time it is needed.
                            std::string why;
                            WaitUntil(
                                driver, timeout, stop, [&why] { return SceneReady(&why); },
                                "the scene ready", [&why] { return why; });
                        });
    script.RegisterVerb(
        "timeline", [&script](eng::ui::Driver& driver, const std::vector<std::string>& args) {
            if (args.empty() || args.size() > 2)
                throw eng::ui::DriverError("usage: timeline PATH [CLIP]");
            eng::GameObject& object = driver.Require(args[0]);
            const auto* player = object.GetComponent<eng::TimelinePlayer>();
            if (player == nullptr)
                throw eng::ui::DriverError(fmt::format("\"{}\" has no timeline player", args[0]));
            // Printed before the clip check, so the player's state is in the output even when that
            // check fails.
            script.Print(fmt::format("timeline: {} {}", args[0], player->Describe()));
            if (args.size() > 1) {
                const auto in = player->ClipsIn();
                if (std::find(in.begin(), in.end(), args[1]) == in.end())
                    throw eng::ui::DriverError(
                        fmt::format("expected clip \"{}\" in on \"{}\", actual: {}", args[1],
                                    args[0], player->Describe()));
            }
        });
    // The shown widgets under a path with what they carry (a missing path fails the script).
    script.RegisterVerb("show", [](eng::ui::Driver& driver, const std::vector<std::string>& args) {
        if (args.size() != 1)
            throw eng::ui::DriverError("usage: show PATH");
        const eng::GameObject& root = driver.Require(args[0]);
        fmt::print("show: {}\n", args[0]);
        // The empty path marks the object as the root of the listing.
        Show(root, "", [](const std::string& line) { fmt::print("{}\n", line); });
        std::fflush(stdout);
    });
    script.RegisterVerb("expect-pref", [](eng::ui::Driver&, const std::vector<std::string>& args) {
        if (args.size() != 2)
            throw eng::ui::DriverError("usage: expect-pref KEY[/POINTER] VALUE");
        // Throws on a mismatch, so the lines below are printed only for a value that matched.
        ExpectPref(args[0], args[1]);
        fmt::print("expect-pref: {} is {}\n", args[0], args[1]);
        fmt::print("script: {} = {}\n", args[0], args[1]);
        std::fflush(stdout);
    });
    // Development builds only: open or close a screen by class name, with no parameter.
    if (eng::Engine* engine = eng::Engine::Current();
        engine != nullptr && engine->Device().IsDevelopmentBuild()) {
        // Registered only when an engine is running at this moment and reports a development
        // build; otherwise the script does not get these two verbs from here. Each lambda copies
        // `open` and `verb`, since both end with the loop pass.
        for (const bool open : {true, false}) {
            const std::string verb = open ? "open-screen" : "close-screen";
            script.RegisterVerb(
                verb, [open, verb](eng::ui::Driver& driver, const std::vector<std::string>& args) {
                    if (args.size() != 1)
                        throw eng::ui::DriverError(fmt::format("usage: {} NAME", verb));
                    // The name must belong to a type under "Hotfix.UI.", so a misspelt screen
                    // fails here and is not passed on to the screen calls.
                    eng::Engine* e = eng::Engine::Current();
                    if (e == nullptr || e->Types().ByFullName("Hotfix.UI." + args[0]) == nullptr)
                        throw eng::ui::DriverError(fmt::format("unknown screen \"{}\"", args[0]));
                    // This screen needs its parameters filled in when it opens. Closing it takes
                    // the ordinary way.
                    if (open && args[0] == "UITryUse")
                        OpenTrialOffer();
                    else if (open)
                        Hotfix::UI::OpenScreen(args[0]);
                    else
                        Hotfix::UI::CloseScreen(args[0]);
                    // Runs one frame before the script's next verb.
                    driver.Step();
                });
        }
    }
    // A finger held on a widget for a stretch of game time: down through hit testing, the
    // frames stepped, then up where it is.
    script.RegisterVerb("hold", [&script, stop](eng::ui::Driver& driver,
                                                const std::vector<std::string>& args) {
        if (args.size() != 2)
            throw eng::ui::DriverError("usage: hold PATH DURATION");
        double seconds = 0.0;
        // Shares the timeout parser, so "2" and "2s" both work, and rewords its error because this
        // argument is a duration.
        try {
            seconds = WaitSeconds(args[1]);
        } catch (const eng::ui::DriverError&) {
            throw eng::ui::DriverError(fmt::format("bad duration \"{}\"", args[1]));
        }
        // The press, the position lookup and the release must all use this same id, or the finger
        // would stay down.
        constexpr int kHoldPointer = 9;
        eng::GameObject& hit = driver.PressAt(args[0], kHoldPointer);
        // Prints the object the press returned, which need not be the path that was asked for.
        script.Print(fmt::format("input: pointer {} held on {}", kHoldPointer,
                                 eng::ui::Driver::PathOf(hit)));
        eng::Engine* engine = eng::Engine::Current();
        const double until = engine->Clock().Time() + seconds;
        // Counts game time, unlike the waits. A quit request or `stop` ends the hold early without
        // an error, and the release below still follows.
        while (engine->Clock().Time() < until && !engine->IsQuitRequested() && !(stop && stop()))
            driver.Step();
        auto& pointers = eng::ui::PointerInput::Instance();
        pointers.Up(pointers.Position(kHoldPointer), kHoldPointer);
    });
    // The runner's own waits for a widget, which also end when the run does.
    for (const bool shown : {true, false}) {
        const std::string verb = shown ? "wait-shown" : "wait-hidden";
        script.RegisterVerb(verb, [stop, shown, verb](eng::ui::Driver& driver,
                                                      const std::vector<std::string>& args) {
            if (args.empty() || args.size() > 2)
                throw eng::ui::DriverError(fmt::format("usage: {} PATH [TIMEOUT]", verb));
            const double timeout = args.size() > 1 ? WaitSeconds(args[1]) : 5.0;
            const std::string& path = args[0];
            // Holds `path` by reference, which works because WaitUntil finishes before this verb
            // returns.
            auto state = [&driver, &path] { return driver.Shown(path) ? "shown" : "hidden"; };
            // A widget already in the wanted state passes without stepping a frame.
            WaitUntil(
                driver, timeout, stop, [&] { return driver.Shown(path) == shown; },
                fmt::format("\"{}\" {}", path, shown ? "shown" : "hidden"), state);
        });
    }
}

}  // namespace Marrowfen::Quillory::HeadlessVerbs
