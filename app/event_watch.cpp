/*
 * Turns the state of a running game into log lines by comparing it with what was last printed.
 * Poll runs at the end of a frame through a phase hook, and callers may run it in between; a
 * second call with nothing changed prints nothing. Growing lists are read through a stored
 * position, other state through a remembered copy. Guide steps, log messages and scene loads
 * arrive through subscriptions instead, and their handlers first poll what must be printed ahead
 * of them. The engine and the log must outlive the watch, which holds both by reference.
 */
#include "app/event_watch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/AnalyticsEventName.h"
#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/HeadlessMatch.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIChangeCounters.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Common/TipsManager.h"
#include "engine/assets/assets.h"
#include "engine/ui/driver.h"
#include "engine/ui/text.h"

namespace ferrowick {

namespace HV = Marrowfen::Quillory::HeadlessVerbs;
namespace Q = Marrowfen::Quillory;

namespace {

// What a start-up step has done once it finishes; the table step says whose profile it read.
std::string StepText(int step, bool profileExisted) {
    // Copied into a string of its own so that the profile note can be appended.
    std::string text(Marrowfen::Quillory::GameAssetsMgr::StepDescription(step));
    if (step == 6)
        text += profileExisted ? " (saved profile)" : " (new profile)";
    return text;
}

// Error lines of a switch that went wrong.
bool IsSwitchFailure(const eng::LogMessage& m) {
    // The type is tested first, so an ordinary log line that quotes the same words does not count
    // as a failed switch.
    if (m.type != eng::LogType::Error && m.type != eng::LogType::Exception)
        return false;
    // Both texts are compared character for character from the start of the message, so they must
    // match the wording the game logs, spelling included.
    return m.text.rfind("[ResMgr] ChageScene failed", 0) == 0 ||
           m.text.rfind("ResMgr.ChangeScene not found scene config", 0) == 0;
}

constexpr const char* kSimPrefix = "[Sim] ";

std::string FirstLine(const std::string& text) {
    // Without a line break find returns npos, and substr then yields the whole text.
    return text.substr(0, text.find('\n'));
}

// Stepped time adds 1/70 s at a time; a frame a hair under the limit still reaches it.
constexpr double kTimeSlack = 1e-9;

std::string GuideStateText(Q::GuideState state) {
    // Indexed by the enum's numeric value, so the order of the names matters.
    static constexpr const char* kNames[] = {"None", "Move",       "Shot",  "ShotFinish",
                                             "Dive", "DiveFinish", "Skill", "SkillFinish"};
    const int i = static_cast<int>(state);
    // State 2 gives "Shot"; a value outside the table, such as 9, prints as its number.
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : std::to_string(i);
}

}  // namespace

// Works without a current engine too, in which case the line carries time 0.00.
void EventLog::Print(std::string_view text) {
    double time = 0.0;
    if (eng::Engine* engine = eng::Engine::Current())
        time = engine->Clock().Time();
    // The time is padded to seven characters, so 12.5 prints as "[  12.50]" and the texts line up.
    fmt::print(out_, "[{:7.2f}] {}\n", time, text);
    // Flushed per line, so that what was printed is out even if the process ends abruptly.
    std::fflush(out_);
}

EventWatch::EventWatch(eng::Engine& engine, EventLog& log, Options options)
    : engine_(engine), log_(log), options_(options), guideSteps_(engine.Bus()) {
    using Marrowfen::Quillory::CombatEventDefine::TriggerGuide;
    // Printed while the message is being delivered, so a step that goes on and off within one
    // frame still gives two lines.
    guideSteps_.Add<TriggerGuide>(eng::Delegate<void(const TriggerGuide&)>(
        this, "guide steps", [this](const TriggerGuide& m) {
            // What led to the step (the analytics of the frame before) comes first.
            PollGuideProgress();
            log_.Print(
                fmt::format("guide: {} {}", GuideStateText(m.MState), m.MIsStart ? "on" : "off"));
        }));
    logs_ = engine_.Logs().SubscribeMainThread([this](const eng::LogMessage& m) { OnLog(m); });
    sceneListener_ = engine_.Assets().SubscribeSceneLoaded(
        [this](const std::string& scene) { OnSceneLoaded(scene); });
    // The callbacks here capture `this`, so the destructor has to take them back before the
    // members go.
    hook_ = engine_.AddPhaseHook(eng::FramePhase::Present, [this] { Poll(); });
    // PollCamera looks this object up again by its type and prints the lines collected in it.
    engine_.SetService(std::make_shared<Q::CombatCameraEvents>());
}

EventWatch::~EventWatch() {
    engine_.RemovePhaseHook(hook_);
    logs_.Unsubscribe();
    // The scene listener is removed only while the engine is still up; the hook and the log
    // subscription are released in either case.
    if (!engine_.IsShutDown())
        engine_.Assets().UnsubscribeScene(sceneListener_);
}

// The order of the calls is the order of the lines within a frame: a start-up step comes before
// the mode change it led to, and that before the switch.
void EventWatch::Poll() {
    PollStartup();
    PollMode();
    PollSwitch();
    PollMatch();
    PollCamera();
    PollGuideProgress();
    // Both searches walk the whole world: they run only after the screen manager or a tip
    // noted a change, or when a screen printed as open has gone.
    const Q::UIChangeCounters* changes = Q::UIChangesOf(&engine_);
    // Without counters the value is 0. The remembered value starts at the largest 64-bit number,
    // so the first poll searches in either case.
    const std::uint64_t screens = changes != nullptr ? changes->screens : 0;
    if (screens != screensSeen_ || HeldScreenGone()) {
        // Stored before the search, so the next frame searches again only if the counter moves or
        // a held screen goes.
        screensSeen_ = screens;
        PollScreens();
    }
    PollStartPage();
    PollUrls();
    const std::uint64_t tips = changes != nullptr ? changes->tips : 0;
    if (tips != tipsSeen_) {
        tipsSeen_ = tips;
        PollTips();
    }
    // A limit of zero or less means none. With a limit of 600, a clock at 599.9999999995 already
    // counts as reaching it, because the slack lifts it past 600.
    if (!timeUp_ && options_.timeLimit > 0.0 &&
        engine_.Clock().Time() + kTimeSlack >= options_.timeLimit) {
        timeUp_ = true;
        // Ends the waits that honour a quit; the run reports the limit, not a quit.
        engine_.RequestQuit();
    }
    // timeUp_ was set before the limit's own RequestQuit, so this line appears only for a quit
    // that came from elsewhere.
    if (!quitSeen_ && !timeUp_ && engine_.IsQuitRequested()) {
        quitSeen_ = true;
        log_.Print("quit requested");
    }
}

void EventWatch::PollStartup() {
    const int step = HV::LastStartupStep();
    // Several steps may end between two polls: with step_ at 3 and the game at 6, lines for 4, 5
    // and 6 are printed.
    while (step_ < step) {
        ++step_;
        log_.Print(
            fmt::format("start-up {}/10: {}", step_, StepText(step_, options_.profileExisted)));
    }
    if (!startupError_) {
        if (auto error = HV::StartupFailure()) {
            // Kept for the rest of the run, which makes the line appear once. step_ holds the last
            // finished step, so with 6 finished the failure is reported at step 7.
            startupError_ = *error;
            log_.Print(fmt::format("start-up failed at step {}/10: {}", step_ + 1, *error));
        }
    }
}

void EventWatch::PollMode() {
    const std::string mode = HV::GameModeName();
    // Two changes between polls show as one line, from the last printed mode to the present one.
    if (mode != mode_) {
        log_.Print(fmt::format("game mode: {} -> {}", mode_, mode));
        mode_ = mode;
        if (mode == "Combat" || mode == "Brawl")
            PrintRoster();
    }
}

// The seats a match is built from, in roster order.
void EventWatch::PrintRoster() {
    using Marrowfen::Quillory::GameDataMgr;
    if (!GameDataMgr::isInstanceAlive())
        return;
    const auto& room = GameDataMgr::Instance().MRoomData();
    if (!room.InfoDic)
        return;
    // The factor is printed with its sign, so 1 shows as +1, and the seat that equals
    // LocalPlayerId is marked as the player.
    for (const auto& [seat, info] : *room.InfoDic)
        log_.Print(
            fmt::format("roster: seat {} camp {} factor {:+d} role-level {} AI {} name \"{}\"{}",
                        seat, static_cast<int>(info.Camp), info.FactorId, info.RoleConfigId,
                        info.AIId, info.Name, seat == room.LocalPlayerId ? " (player)" : ""));
}

// Gives "row ?" before a row is known, and the bare number with a note when the scene table has no
// such row.
std::string EventWatch::SwitchName() const {
    if (!switchRow_)
        return "row ?";
    const auto row = HV::SceneRow(*switchRow_);
    return row ? fmt::format("row {} {}", *switchRow_, row->name)
               : fmt::format("row {} (no such row)", *switchRow_);
}

void EventWatch::PollSwitch() {
    using State = Marrowfen::Quillory::ResMgr::MgrState;
    const State state = Marrowfen::Quillory::ResMgr::Instance().State();
    const int count = HV::SwitchCount();
    const double now = engine_.Clock().Time();
    // A changed count reveals a new switch even when it goes to the same row as the one before.
    if (count != switchCount_) {
        // Must run before switchRow_ and switchStart_ are overwritten, since it names and times
        // the old switch: noticed at 12.00 and replaced at 13.50, it prints 1.50 s.
        if (switching_)
            log_.Print(
                fmt::format("switch {} replaced after {:.2f} s", SwitchName(), now - switchStart_));
        switchCount_ = count;
        switchRow_ = HV::SwitchRow();
        switchStart_ = now;
        switching_ = true;
        log_.Print(fmt::format("switch started: {}", SwitchName()));
    }
    // A switch that began and ended between two polls passes through both blocks and is printed as
    // started and finished in 0.00 s.
    if (switching_ && state == State::Finished) {
        switching_ = false;
        log_.Print(
            fmt::format("switch finished: {} in {:.2f} s", SwitchName(), now - switchStart_));
    }
}

void EventWatch::PollMatch() {
    const auto* recorder = Marrowfen::Quillory::HeadlessMatch::Recorder();
    if (recorder == nullptr)
        return;
    const auto& lines = recorder->Lines();
    // The position carries over between polls, so it relies on lines being appended and not
    // removed.
    for (; matchLines_ < lines.size(); ++matchLines_)
        log_.Print(lines[matchLines_]);
}

void EventWatch::PollCamera() {
    if (const auto* events = engine_.GetService<Q::CombatCameraEvents>())
        for (; cameraLines_ < events->lines.size(); ++cameraLines_)
            log_.Print(events->lines[cameraLines_]);
    // A match the harness did not start (a camera timeline or a director started its fight):
    // its start once per controller. The harness's recorder reports its own matches.
    if (!Q::CombatLogicSingleton::isInstanceAlive())
        return;
    Q::CombatLogicSingleton& controller = Q::CombatLogicSingleton::Instance();
    if (startNoted_.Get() == &controller || controller.CurState != Q::CombatSubState::Fighting)
        return;
    // Noted before asking the recorder, so a controller whose fight the harness reports is settled
    // too and prints nothing later, even once the recorder stops watching.
    startNoted_ = eng::Ref<Q::CombatLogicSingleton>(&controller);
    const auto* recorder = Q::HeadlessMatch::Recorder();
    if (recorder == nullptr || !recorder->Watching())
        log_.Print("fight started");
}

void EventWatch::PollGuideProgress() {
    const auto sim = ChannelSdks::Sim::SimService::Current();
    if (!sim)
        return;
    const auto calls = sim->CallsOf("attribution", "SendEvent");
    // The position counts the calls skipped by the name test as well, because it indexes the full
    // list.
    for (; analyticsCalls_ < calls.size(); ++analyticsCalls_) {
        const auto& call = calls[analyticsCalls_];
        const std::string prefix = std::string(Q::AnalyticsEventName::NewGuideScene) + "_";
        if (call.Arg("name").rfind(prefix, 0) == 0)
            log_.Print("guide progress: " + call.Arg("prog_value"));
    }
}

void EventWatch::OnSceneLoaded(const std::string& scene) {
    // What led to the load comes first.
    PollStartup();
    PollMode();
    // May set switching_, which picks the line printed below. Without it, a load in the frame its
    // switch began would appear as a plain scene load.
    PollSwitch();
    if (switching_)
        log_.Print(fmt::format("switch {}: scene loaded after {:.2f} s", SwitchName(),
                               engine_.Clock().Time() - switchStart_));
    else
        log_.Print(fmt::format("scene loaded: {}", scene));
}

// Catches a screen that goes away without the change counter moving. The null test comes first
// because the other two read through the link.
bool EventWatch::HeldScreenGone() const {
    return std::any_of(screens_.begin(), screens_.end(), [](const HV::OpenScreen& s) {
        const Q::UIMgrScreenLink* link = s.link.Get();
        return link == nullptr || link->IsPendingDestroy() || link->GetObject().IsPendingDestroy();
    });
}

// Compares the old and new lists by link and not by name, so one screen replaced by another of the
// same name prints a closing and an opening.
void EventWatch::PollScreens() {
    const auto now = HV::OpenScreens();
    for (const auto& before : screens_) {
        const bool still = std::any_of(
            now.begin(), now.end(), [&](const HV::OpenScreen& s) { return s.link == before.link; });
        if (!still)
            log_.Print(fmt::format("screen closed: {}", before.name));
    }
    for (const auto& screen : now) {
        const bool known =
            std::any_of(screens_.begin(), screens_.end(),
                        [&](const HV::OpenScreen& s) { return s.link == screen.link; });
        if (!known)
            log_.Print(fmt::format("screen opened: {}", screen.name));
    }
    // Replaced after both loops, since each of them needs the old list.
    screens_ = now;
}

void EventWatch::PollStartPage() {
    eng::ui::Driver driver(engine_);
    const bool consent = driver.Shown("UILoginpage/NegoPolicy");
    const bool start = driver.Shown("UILoginpage/NegoLoginPage");
    // Prints on the change from hidden to shown, so a page that stays up gives one line and one
    // that returns gives another.
    if (consent && !consentShown_)
        log_.Print("start page shown: privacy consent");
    if (start && !startShown_)
        log_.Print("start page shown: start button");
    consentShown_ = consent;
    startShown_ = start;
}

void EventWatch::PollUrls() {
    const auto& urls = engine_.Device().OpenedUrls();
    for (; urls_ < urls.size(); ++urls_)
        log_.Print("open URL: " + urls[urls_]);
}

void EventWatch::PollTips() {
    // References whose tip is gone are dropped first, which keeps the list from growing over a
    // long run.
    std::erase_if(tips_, [](const auto& tip) { return tip.Get() == nullptr; });
    for (auto* tip : engine_.World().FindComponents<::FloatingTip>(false)) {
        if (tip->IsPendingDestroy() || tip->GetObject().IsPendingDestroy() ||
            std::any_of(tips_.begin(), tips_.end(),
                        [tip](const auto& t) { return t.Get() == tip; }))
            continue;
        // Remembered before printing, so a tip that stays up over several searches is printed
        // once. One without a label prints an empty text.
        tips_.emplace_back(tip);
        const eng::ui::Label* text = tip->MessageText();
        log_.Print("tip: " + (text != nullptr ? text->Text() : std::string()));
    }
}

// Steps, service answers and failed switches are printed while the message is handled, so they
// keep their place among the game's log messages. "[Sim] x -> ok" becomes "simulated x -> ok";
// without the arrow it is not printed.
void EventWatch::OnLog(const eng::LogMessage& message) {
    // Steps that ended since the last poll come before what the game logs next. (A mode is
    // recorded only once its switch has started, so modes and switches wait for the frame's end.)
    PollStartup();
    // The simulated platform services' answers, as the run's events.
    if (message.text.rfind(kSimPrefix, 0) == 0 && message.text.find(" -> ") != std::string::npos)
        log_.Print("simulated " + FirstLine(message.text.substr(std::strlen(kSimPrefix))));
    if (IsSwitchFailure(message)) {
        // Stays set for the whole run; RunScripted reads it at the end to fail a script that
        // otherwise went through.
        switchFailed_ = true;
        // The failed switch is over; what the game does next is a switch of its own.
        switching_ = false;
        log_.Print("scene switch failed: " + FirstLine(message.text));
    }
}

// Describes the state as of the last poll, so callers poll first. An example is "start-up step
// 10/10, game mode Combat, last switch row 3 Arena".
std::string EventWatch::WhereItStands() const {
    std::string where = fmt::format("start-up step {}/10, game mode {}", step_, mode_);
    if (switchRow_)
        where += fmt::format(", {} {}", switching_ ? "switching to" : "last switch", SwitchName());
    for (const auto& screen : screens_)
        where += ", screen " + screen.name + " open";
    return where;
}

}  // namespace ferrowick
