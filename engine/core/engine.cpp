#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/anim/animator_system.h"
#include "engine/anim/tween.h"
#include "engine/assets/asset_system.h"
#include "engine/audio/audio_backend.h"
#include "engine/camera/virtual_camera_system.h"
#include "engine/core/errors.h"
#include "engine/core/part_clock.h"
#include "engine/debuggui/debug_gui.h"
#include "engine/fx/lighting.h"
#include "engine/fx/render_features.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/sqlite_preferences.h"
#include "engine/tasks/routine.h"
#include "engine/ui/camera.h"

namespace eng {

namespace {
// The single access point: set while an engine lives.
std::atomic<Engine*> g_current{nullptr};

// A service's part of the frame: a failure is logged and the frame goes on.
template <class F>
void RunLogged(F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        LogException(e);
    }
}
}  // namespace

Engine* Engine::Current() {
    return g_current.load(std::memory_order_acquire);
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), logger_(std::make_unique<Logger>()) {
    Engine* expected = nullptr;
    if (!g_current.compare_exchange_strong(expected, this))
        throw InvalidOperationError("an engine is already alive in this process");
    try {
        logger_->SetMainThread(std::this_thread::get_id());
        logger_->SetConsoleLevel(options_.consoleLevel);
        logger_->EnableConsole(options_.console);
        device_ = std::make_unique<DeviceServices>(options_.device);
        device_->SetMainThread(std::this_thread::get_id());
        if (options_.memoryPreferences)
            prefs_ = std::make_unique<MemoryPreferences>();
        else
            prefs_ = std::make_unique<SqlitePreferences>(device_->PersistentDataPath());
        if (options_.seed)
            rng_.Seed(*options_.seed);
        if (options_.wallClockStart) {
            // The real time, not the unscaled time: log sinks read the wall clock from other
            // threads. In stepped runs both are the sum of the frames' unscaled deltas.
            const DateTime start = options_.wallClockStart->Kind() == DateTimeKind::Utc
                                       ? *options_.wallClockStart
                                       : options_.wallClockStart->ToUniversalTime();
            wall_.SetSource([this, start] {
                return start.Add(TimeSpan::FromSeconds(clock_.RealtimeSinceStartup()));
            });
        }
        clock_.SetFixedDeltaTime(options_.fixedDelta);
        clock_.SetMaximumDeltaTime(options_.maxDelta);
        targetFrameRate_ = options_.targetFrameRate > 0 ? options_.targetFrameRate : 70;
        vsync_ = options_.vsync;
        if (!options_.qualityLevels.empty())
            qualityLevel_ = std::clamp(options_.qualityLevel, 0,
                                       static_cast<int>(options_.qualityLevels.size()) - 1);
        fixedFrameDelta_ = options_.fixedFrameDelta > 0.0 ? options_.fixedFrameDelta : 0.0;
        scheduler_ = std::make_unique<eng::Scheduler>(clock_);
        scheduler_->SetMainThread(std::this_thread::get_id());
        navigation_ = std::make_unique<eng::Navigation>();
        animators_ = std::make_unique<AnimatorSystem>();
        input_ = std::make_unique<input::InputSystem>();
        virtualCameras_ = std::make_unique<VirtualCameraSystem>();
        tweens_ = std::make_unique<TweenSystem>();
        world_ = std::make_unique<eng::World>();
        lighting_ = std::make_unique<LightingSettings>();
        cameras_ = std::make_unique<ui::CameraStack>();
        audio_ = std::make_unique<NullAudioBackend>();
        physics_ = std::make_unique<PhysicsWorld>();
        renderer_ = std::make_unique<eng::Renderer>(*this);
        startTime_ = std::chrono::steady_clock::now();
    } catch (...) {
        g_current.store(nullptr);
        throw;
    }
}

Engine::~Engine() {
    Shutdown();
    // The game's service slots go first: they may hold on to anything below.
    services_.clear();
    // Newest first: a later extension may use an earlier one while it goes.
    while (!extensions_.empty()) {
        std::unique_ptr<EngineExtension> last = std::move(extensions_.back().extension);
        extensions_.pop_back();
        last.reset();
    }
    assets_.reset();
    debugGui_.reset();
    renderer_.reset();
    physics_.reset();
    audio_.reset();
    cameras_.reset();
    lighting_.reset();
    tweens_.reset();
    world_.reset();
    input_.reset();
    navigation_.reset();
    scheduler_.reset();
    g_current.store(nullptr);
}

AssetSystem& Engine::Assets() {
    if (!assets_) {
        assets_ = std::make_unique<AssetSystem>();
        // No content folder: the editor-simulation play mode then reads the source tree's.
        assets_->SetFolders({device_->ReadOnlyDataPath(),
                             device_->PersistentDataPath(),
                             {},
                             device_->ApplicationDataPath()});
        if (const char* frames = std::getenv("FERROWICK_ASSET_LOAD_FRAMES"))
            assets_->SetLoadFrames(std::atoi(frames));
        assets_->Initialize();
        assetsMadeInFrame_ = clock_.FrameCount();
    }
    return *assets_;
}

void Engine::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
    audio_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

eng::DebugGui& Engine::DebugGui() {
    if (!debugGui_) {
        const int width = device_->ScreenWidth();
        const int height = device_->ScreenHeight();
        debugGui_ =
            std::make_unique<eng::DebugGui>(width > 0 ? width : 1280, height > 0 ? height : 720);
    }
    return *debugGui_;
}

EngineExtension& Engine::AddExtension(const std::type_info& type,
                                      std::unique_ptr<EngineExtension> extension) {
    EngineExtension& made = *extension;
    extensions_.push_back({&type, std::move(extension)});
    return made;
}

bool Engine::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(options_.qualityLevels.size()))
        return false;
    qualityLevel_ = level;
    qualityExpensive_ = applyExpensiveChanges;
    return true;
}

void Engine::Step() {
    if (shutDown_)
        return;
    if (inFrame_) {
        LogError("Engine::Step called from inside a frame; ignored");
        return;
    }
    double delta;
    double realAdvance;
    auto now = std::chrono::steady_clock::now();
    if (fixedFrameDelta_ > 0.0) {
        // Stepped runs: real time advances by the step too, so tests are exact.
        delta = fixedFrameDelta_;
        realAdvance = fixedFrameDelta_;
    } else {
        delta = lastFrameStart_ ? std::chrono::duration<double>(now - *lastFrameStart_).count()
                                : 1.0 / targetFrameRate_;
        // Real time since start-up follows the monotonic clock itself.
        realAdvance =
            std::chrono::duration<double>(now - startTime_).count() - clock_.RealtimeSinceStartup();
    }
    lastFrameStart_ = now;
    clock_.BeginFrame(delta, realAdvance);
    inFrame_ = true;

    // The frame, in this order (the one place that owns it):
    //  1. work posted to the main thread from other threads;
    //  2. frame start: the frame-start hooks (the game's paint device completes the read-backs
    //     due this frame, so every component sees them alike; a windowed backend feeds the UI
    //     pointers here);
    //  3. input update: the device changes queued since the last one, in arrival order, then
    //     every enabled action in map and action order, with its callbacks;
    //  4. fixed steps while the accumulator holds one: fixed-step hooks, the physics world's
    //     trigger events, the after-fixed-step hooks, fixed-timing continuations, then
    //     routines waiting for the fixed step;
    //  5. first-frame hooks;
    //  6. frame hooks, by update order then creation order;
    //  7. tweens (creation order) add the frame's delta and write their values, finished ones
    //     run their callbacks and complete their awaiters;
    //  8. frame-timing continuations (next frame, yields, delays, polled conditions), FIFO;
    //  9. the asset system's update (from the frame after it was made), then routines;
    // 10. navigation agents step, in creation order, by the scaled frame delta, then the
    //     animators (creation order) evaluate, write their clips' property tracks (after the
    //     tweens, so an animated property ends the frame at the animator's value) and send
    //     their clip events;
    // 11. late-frame hooks, then late-timing continuations;
    // 12. camera brains (creation order) write the live virtual camera's pose to their cameras;
    // 13. GUI pass;
    // 14. end-of-frame continuations, the asset system's end-of-frame work (scene switches),
    //     then routines waiting for the end of frame;
    // 15. destruction of pending objects;
    // 16. present: the asset system's work after destruction, the audio backend's hand-over,
    //     the present hooks, the render features' passes, then the debug GUI's frame closes.
    // Fixed-step and late-frame hooks go by update order too.
    scheduler_->DrainPosted();
    RunPhaseHooks(FramePhase::FrameStart);
    RunLogged([this] { input_->Update(clock_.UnscaledTime()); });
    while (clock_.BeginFixedStep()) {
        world_->RunFixedStep();
        RunLogged([this] {
            PartScope part(PartClock::Triggers);
            physics_->StepTriggers();
        });
        RunPhaseHooks(FramePhase::AfterFixedStep);
        scheduler_->RunTiming(Timing::Fixed);
        scheduler_->RunRoutines(RoutineWait::Kind::FixedStep);
        clock_.EndFixedStep();
    }
    world_->RunFirstFrames();
    world_->RunFrame();
    tweens_->Step(clock_.DeltaTime(), clock_.UnscaledDeltaTime());
    scheduler_->RunTiming(Timing::Frame);
    if (assets_ && clock_.FrameCount() > assetsMadeInFrame_)
        RunLogged([this] { assets_->Update(); });
    scheduler_->RunRoutines(RoutineWait::Kind::NextFrame);
    {
        PartScope part(PartClock::Navigation);
        navigation_->StepAgents(clock_.DeltaTime());
    }
    {
        PartScope part(PartClock::Animators);
        animators_->Step(clock_.DeltaTime());
    }
    world_->RunLateFrame();
    scheduler_->RunTiming(Timing::Late);
    RunLogged([this] { virtualCameras_->Step(clock_.DeltaTime()); });
    {
        PartScope part(PartClock::Gui);
        world_->RunGui();
    }
    scheduler_->RunTiming(Timing::EndOfFrame);
    if (assets_)
        RunLogged([this] { assets_->RunEndOfFrame(); });
    scheduler_->RunRoutines(RoutineWait::Kind::EndOfFrame);
    world_->RunDestruction();
    Present();

    inFrame_ = false;
    if (shutdownPending_)
        Shutdown();
}

void Engine::Present() {
    if (assets_)
        RunLogged([this] { assets_->RunAfterDestruction(); });
    RunLogged([this] { audio_->OnPresent(); });
    RunPhaseHooks(FramePhase::Present);
    RunLogged([this] { renderer_->Render(); });
    if (debugGui_)
        RunLogged([this] { debugGui_->EndFrame(); });
}

void Engine::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        Step();
}

int Engine::Run() {
    using namespace std::chrono;
    while (!IsQuitRequested() && !shutDown_) {
        auto frameStart = steady_clock::now();
        Step();
        if (fixedFrameDelta_ <= 0.0) {
            auto budget = duration<double>(1.0 / targetFrameRate_);
            auto next = frameStart + duration_cast<steady_clock::duration>(budget);
            std::this_thread::sleep_until(next);
        }
    }
    Shutdown();
    return 0;
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused_ == paused || shutDown_)
        return;
    paused_ = paused;
    world_->BroadcastPause(paused);
}

void Engine::Shutdown() {
    if (shutDown_)
        return;
    if (inFrame_) {
        // Objects are in use by the frame's walks: finish the frame first.
        shutdownPending_ = true;
        RequestQuit();
        return;
    }
    shutDown_ = true;
    world_->BroadcastQuit();
    world_->DestroyAll();
    scheduler_->DestroyAll();
    // Objects destroyed by the quit hooks may have left tasks behind.
    world_->DestroyAll();
    // After the objects, so their handles are released into a live system.
    assets_.reset();
    if (prefs_)
        prefs_->Save();
    logger_->Flush();
}

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> fn, int order) {
    int id = nextHookId_++;
    auto at = std::find_if(phaseHooks_.begin(), phaseHooks_.end(),
                           [order](const PhaseHook& h) { return h.order > order; });
    phaseHooks_.insert(at, {id, phase, std::move(fn), order});
    return id;
}

void Engine::RemovePhaseHook(int id) {
    for (auto& hook : phaseHooks_)
        if (hook.id == id)
            hook.fn = nullptr;
}

void Engine::RunPhaseHooks(FramePhase phase) {
    for (std::size_t i = 0; i < phaseHooks_.size(); ++i) {
        if (phaseHooks_[i].phase != phase || !phaseHooks_[i].fn)
            continue;
        auto fn = phaseHooks_[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            LogException(e);
        }
    }
    std::erase_if(phaseHooks_, [](const PhaseHook& h) { return !h.fn; });
}

}  // namespace eng
