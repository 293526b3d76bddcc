#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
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

class AssetSystem;
class AudioBackend;
class DebugGui;
class LightingSettings;
class PhysicsWorld;
class Renderer;
namespace ui {
class CameraStack;
}
namespace input {
class InputSystem;
}
class Navigation;
class AnimatorSystem;
class VirtualCameraSystem;
class TweenSystem;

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
    // Given: the wall clock starts at this moment (a local one unless its kind says UTC) and
    // advances with the clock's real time, which stepped runs step; else the system clock.
    std::optional<DateTime> wallClockStart;
    LogType consoleLevel = LogType::Log;
    bool console = true;
};

// Where extra work hooks into the frame: frame start (before the fixed steps: the game's paint
// device completes its due read-backs there), after each fixed step (after the physics world's
// trigger events) and present (the end of the frame).
enum class FramePhase { FrameStart, AfterFixedStep, Present };

// A service that a layer above the engine keeps for exactly one engine's life (the game's paint
// device). Made on first use by Engine::Extension<T>() as T(Engine&); destroyed with its engine
// after every object, newest first, before the engine's own services.
class EngineExtension {
public:
    virtual ~EngineExtension() = default;
};

// The one engine of the process, reachable through Current() while it lives. It owns every
// service; a new engine starts with new ones. Made in this order and destroyed in the reverse
// one: log, device services, preferences, clock, scheduler, input, world, then the lighting
// settings, the main camera stack, the audio backend, the physics world and the renderer of render
// features. The asset system and the debug GUI are made on first use (the one starts a download
// worker, the other builds a font atlas). Shutdown destroys the objects and then the asset
// system; the destructor then drops the extensions, the debug GUI and the other services.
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
    // Navigation meshes of the loaded scenes and their agents (stepped by the frame).
    eng::Navigation& Navigation() { return *navigation_; }
    // The animators, evaluated once a frame after the navigation agents.
    AnimatorSystem& Animators() { return *animators_; }
    // Devices, queued control changes and action sets; updated once a frame after the
    // frame-start phase. Outlives the objects, whose on-screen controls write to it.
    input::InputSystem& Input() { return *input_; }
    // The follow cameras and camera brains; the brains drive their cameras once a frame after
    // the late-frame hooks.
    VirtualCameraSystem& VirtualCameras() { return *virtualCameras_; }
    // The running tweens, stepped once a frame after the frame hooks.
    TweenSystem& Tweens() { return *tweens_; }
    const EngineOptions& Options() const { return options_; }

    // Packages, loads, scenes and resources. Made on first use on the device's folders (and
    // FERROWICK_ASSET_LOAD_FRAMES); its per-frame update runs from the next frame on, in the
    // routines phase. Made again when asked for after Shutdown.
    AssetSystem& Assets();
    // The collision world every enabled collider joins; its trigger events run after each
    // fixed step's hooks.
    PhysicsWorld& Physics() { return *physics_; }
    // Where audio sources report: the null backend (records what played) unless
    // SetAudioBackend installed another (the SDL output when the executable asks for it).
    AudioBackend& Audio() { return *audio_; }
    // Takes the backend for the engine's life; null puts a fresh null backend back.
    void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
    // Cameras that render over the main camera, in order.
    ui::CameraStack& MainCameraStack() { return *cameras_; }
    // The shadow quality of the whole game.
    LightingSettings& Lighting() { return *lighting_; }
    // Render features and their passes, run in the present phase.
    eng::Renderer& Renderer() { return *renderer_; }
    // The debug overlay, made on first use on the device's screen size; a frame it opened
    // closes in the present phase.
    eng::DebugGui& DebugGui();
    // The extension of type T, made on first use.
    template <class T>
    T& Extension() {
        static_assert(std::is_base_of_v<EngineExtension, T>);
        for (auto& entry : extensions_)
            if (*entry.type == typeid(T))
                return static_cast<T&>(*entry.extension);
        return static_cast<T&>(AddExtension(typeid(T), std::make_unique<T>(*this)));
    }

    // One service per C++ type that the game installs for its own parts; the engine only
    // holds it. Setting replaces the previous one; null when none is set.
    template <typename T>
    void SetService(std::shared_ptr<T> service) {
        if (service)
            services_[std::type_index(typeid(T))] = std::move(service);
        else
            services_.erase(std::type_index(typeid(T)));
    }
    template <typename T>
    T* GetService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <typename T>
    void ClearService() {
        services_.erase(std::type_index(typeid(T)));
    }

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
    // Quit hooks, every object destroyed (survivors included) with its hooks, then the asset
    // system; preferences saved, log flushed. Runs once; the destructor calls it. Called during
    // a frame, it runs when the frame ends.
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

    // Extra work at a point of the frame; answers an id for RemovePhaseHook. Hooks of a phase
    // run by `order` (lower first), then in the order they were added (the window's picture
    // and swap come before the frame pacing, whenever each was added).
    int AddPhaseHook(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemovePhaseHook(int id);

private:
    void RunPhaseHooks(FramePhase phase);
    EngineExtension& AddExtension(const std::type_info& type,
                                  std::unique_ptr<EngineExtension> extension);
    void Present();

    struct PhaseHook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        int order = 0;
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
    // Outlives the world: surfaces and agents leave it when they are destroyed.
    std::unique_ptr<eng::Navigation> navigation_;
    // Before the world: animators leave it as the world destroys them.
    std::unique_ptr<AnimatorSystem> animators_;
    // Before the world: on-screen controls write to it until they are destroyed.
    std::unique_ptr<input::InputSystem> input_;
    // Before the world too: cameras and brains leave it as the world destroys them.
    std::unique_ptr<VirtualCameraSystem> virtualCameras_;
    // Holds weak handles only; dropped before the world.
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<LightingSettings> lighting_;
    std::unique_ptr<ui::CameraStack> cameras_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<eng::Renderer> renderer_;
    std::unique_ptr<AssetSystem> assets_;
    std::int64_t assetsMadeInFrame_ = 0;
    std::unique_ptr<eng::DebugGui> debugGui_;
    struct ExtensionEntry {
        const std::type_info* type;
        std::unique_ptr<EngineExtension> extension;
    };
    std::vector<ExtensionEntry> extensions_;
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
    // Declared last: released before everything else the engine owns.
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace eng
