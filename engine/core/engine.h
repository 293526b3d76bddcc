#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/message_bus.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"
#include "engine/platform/device.h"
#include "engine/platform/random.h"
#include "engine/prefs/preferences.h"
#include "engine/tasks/scheduler.h"

namespace eng {

class AnimatorSystem;

struct EngineOptions {
    DeviceConfig device;
    // The in-memory store instead of the SQLite file in the data folder.
    bool memoryPreferences = false;
    // Seconds added per frame without pacing; 0 paces real frames at the target rate.
    double fixedFrameDelta = 0.0;
    double maxDelta = Clock::kDefaultMaxDelta;
    double fixedDelta = Clock::kDefaultFixedDelta;
    int targetFrameRate = 70;
    // Recorded only: a headless run has nothing to synchronise or scale.
    bool vsync = false;
    // The quality levels the game may select, cheapest first; the selected one by index.
    std::vector<std::string> qualityLevels{"Low", "Medium", "High"};
    int qualityLevel = 2;
    // Replaces any seed the game picks for the shared random generator (repeatable runs).
    std::optional<std::uint32_t> seed;
    LogType consoleLevel = LogType::Log;
    bool console = true;
};

// Where extra engine work hooks into the frame (physics after the fixed-step hooks, the
// presenter at the end).
enum class FramePhase { AfterFixedStep, Present };

// The one engine of the process: owns the world, clock, scheduler, bus, registry, log,
// preferences and device services, reachable through Current() while it lives.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Null when no engine is alive.
    static Engine* Current();

    Logger& Logs() { return *logger_; }
    Preferences& Prefs() { return *prefs_; }
    DeviceServices& Device() { return *device_; }
    eng::Clock& Clock() { return clock_; }
    eng::World& World() { return *world_; }
    MessageBus& Bus() { return bus_; }
    TypeRegistry& Types() { return types_; }
    Random& Rng() { return rng_; }
    WallClock& Wall() { return wall_; }
    eng::Scheduler& Scheduler() { return *scheduler_; }
    AnimatorSystem& Animators() { return *animators_; }
    const EngineOptions& Options() const { return options_; }

    // One frame, every phase (see engine.cpp for the order).
    void Step();
    void Step(int frames);
    // Frames until quit is requested, then Shutdown; answers the exit status (0).
    int Run();
    // Any thread: the loop ends after the current frame.
    void RequestQuit() { quitRequested_.store(true); }
    bool IsQuitRequested() const { return quitRequested_.load(); }
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return paused_; }
    // Quit hooks, every object destroyed (survivors included) with its hooks, log flushed.
    // Runs once; the destructor calls it. Called during a frame, it runs when the frame ends.
    void Shutdown();
    bool IsShutDown() const { return shutDown_; }

    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 70; }
    // 0 paces real frames; more steps each frame by that many seconds.
    double FixedFrameDelta() const { return fixedFrameDelta_; }
    void SetFixedFrameDelta(double seconds) { fixedFrameDelta_ = seconds > 0.0 ? seconds : 0.0; }
    bool InFrame() const { return inFrame_; }

    // Quality levels by index into QualityLevels(); -1 when there are none. Selecting an index
    // out of range changes nothing and answers false. Recorded only: nothing is drawn yet.
    const std::vector<std::string>& QualityLevels() const { return options_.qualityLevels; }
    int QualityLevel() const { return qualityLevel_; }
    bool SetQualityLevel(int level, bool applyExpensiveChanges = true);
    // Whether the last selection asked for the expensive changes (anti-aliasing and the like).
    bool QualityExpensiveChangesApplied() const { return qualityExpensive_; }
    bool VSync() const { return vsync_; }
    void SetVSync(bool on) { vsync_ = on; }
    // The seed given in the options, which wins over any seed the game picks.
    std::optional<std::uint32_t> SeedOverride() const { return options_.seed; }

    // Extra work at a point of the frame; answers an id for RemovePhaseHook.
    int AddPhaseHook(FramePhase phase, std::function<void()> fn);
    void RemovePhaseHook(int id);

private:
    void RunPhaseHooks(FramePhase phase);

    struct PhaseHook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };

    EngineOptions options_;
    std::unique_ptr<Logger> logger_;
    std::unique_ptr<DeviceServices> device_;
    std::unique_ptr<Preferences> prefs_;
    WallClock wall_;
    Random rng_;
    eng::Clock clock_;
    TypeRegistry types_;
    MessageBus bus_;
    std::unique_ptr<eng::Scheduler> scheduler_;
    // Before the world: animators leave it as the world destroys them.
    std::unique_ptr<AnimatorSystem> animators_;
    std::unique_ptr<eng::World> world_;
    std::vector<PhaseHook> phaseHooks_;
    int nextHookId_ = 1;
    std::atomic<bool> quitRequested_{false};
    bool paused_ = false;
    bool shutDown_ = false;
    bool inFrame_ = false;
    bool shutdownPending_ = false;
    int targetFrameRate_ = 70;
    int qualityLevel_ = -1;
    bool qualityExpensive_ = false;
    bool vsync_ = false;
    double fixedFrameDelta_ = 0.0;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart_;
    std::chrono::steady_clock::time_point startTime_;
};

}  // namespace eng
