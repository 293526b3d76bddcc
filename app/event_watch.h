#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Hotfix/HeadlessVerbs.h"
#include "engine/core/engine.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"

class FloatingTip;

namespace Marrowfen::Quillory {
class CombatLogicSingleton;
}

namespace ferrowick {

// Standard output of a headless run: one line per event, led by the game time.
class EventLog {
public:
    explicit EventLog(std::FILE* out) : out_(out) {}
    void Print(std::string_view text);

private:
    std::FILE* out_;
};

// Watches the running game from outside and prints what happens: start-up steps, game-mode
// changes, scene switches, screens, the start page, opened addresses and the quit. Reads the game
// only through its read-only accessors, once per frame (end of frame) and whenever Poll is called.
class EventWatch {
public:
    struct Options {
        // The profile existed before this run (the start-up's table step says which).
        bool profileExisted = false;
        // Game seconds the run may take; the watch only notes when they are over.
        double timeLimit = 0.0;
    };

    EventWatch(eng::Engine& engine, EventLog& log, Options options);
    ~EventWatch();
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

    void Poll();

    // The start-up sequence failed: its error, printed once.
    const std::optional<std::string>& StartupError() const { return startupError_; }
    // A scene switch failed at least once.
    bool SwitchFailed() const { return switchFailed_; }
    bool TimeUp() const { return timeUp_; }
    bool QuitSeen() const { return quitSeen_; }
    // Where the run stands, for a failure message.
    std::string WhereItStands() const;

private:
    void OnLog(const eng::LogMessage& message);
    void OnSceneLoaded(const std::string& scene);
    void PollStartup();
    void PollMode();
    void PrintRoster();
    void PollSwitch();
    void PollMatch();
    // The match camera timelines' lines, and the fight start of a match the harness did not
    // start.
    void PollCamera();
    void PollScreens();
    // A screen printed as open is closing or gone.
    bool HeldScreenGone() const;
    void PollStartPage();
    void PollUrls();
    void PollTips();
    // The beginner match's steps ("guide: Shot on") and the guide progress events the analytics
    // agent sent ("guide progress: 02_启动射击引导").
    void PollGuideProgress();
    std::string SwitchName() const;

    eng::Engine& engine_;
    EventLog& log_;
    Options options_;
    int hook_ = 0;
    int sceneListener_ = 0;
    eng::LogSubscription logs_;

    int step_ = 0;
    std::optional<std::string> startupError_;
    std::string mode_ = "None";
    bool switching_ = false;
    int switchCount_ = 0;
    std::optional<int> switchRow_;
    double switchStart_ = 0.0;
    bool switchFailed_ = false;
    // Match lines printed so far.
    std::size_t matchLines_ = 0;
    std::size_t cameraLines_ = 0;
    eng::Ref<Marrowfen::Quillory::CombatLogicSingleton> startNoted_;
    std::vector<Marrowfen::Quillory::HeadlessVerbs::OpenScreen> screens_;
    bool consentShown_ = false;
    bool startShown_ = false;
    std::size_t urls_ = 0;
    // The floating tips already printed (a tip object shows one text).
    std::vector<eng::Ref<::FloatingTip>> tips_;
    // The steps' messages, printed as they are sent.
    eng::ListenerGroup guideSteps_;
    // Analytics calls already read.
    std::size_t analyticsCalls_ = 0;
    bool quitSeen_ = false;
    bool timeUp_ = false;
    // The UI's change counters at the last search for screens and for tips: unchanged, no
    // screen has opened and no tip has shown, so the searches are skipped.
    std::uint64_t screensSeen_ = ~std::uint64_t{0};
    std::uint64_t tipsSeen_ = ~std::uint64_t{0};
};

}  // namespace ferrowick
