#include "engine/core/engine.h"

#include <algorithm>
#include <thread>

#include "engine/anim/animator_system.h"
#include "engine/core/errors.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/sqlite_preferences.h"
#include "engine/tasks/routine.h"

namespace eng {

namespace {
// The single access point: set while an engine lives.
std::atomic<Engine*> g_current{nullptr};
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
        animators_ = std::make_unique<AnimatorSystem>();
        world_ = std::make_unique<eng::World>();
        startTime_ = std::chrono::steady_clock::now();
    } catch (...) {
        g_current.store(nullptr);
        throw;
    }
}

Engine::~Engine() {
    Shutdown();
    world_.reset();
    scheduler_.reset();
    g_current.store(nullptr);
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
    //  2. fixed steps while the accumulator holds one: fixed-step hooks, engine work after
    //     the fixed step (physics and its trigger events), fixed-timing continuations, then
    //     routines waiting for the fixed step;
    //  3. first-frame hooks;
    //  4. frame hooks;
    //  5. frame-timing continuations (next frame, yields, delays, polled conditions), FIFO;
    //  6. routines, then the animators (creation order) evaluate and send their clip events;
    //  7. late-frame hooks, then late-timing continuations;
    //  8. GUI pass;
    //  9. end-of-frame continuations, then routines waiting for the end of frame;
    // 10. destruction of pending objects;
    // 11. present (nothing when headless).
    scheduler_->DrainPosted();
    while (clock_.BeginFixedStep()) {
        world_->RunFixedStep();
        RunPhaseHooks(FramePhase::AfterFixedStep);
        scheduler_->RunTiming(Timing::Fixed);
        scheduler_->RunRoutines(RoutineWait::Kind::FixedStep);
        clock_.EndFixedStep();
    }
    world_->RunFirstFrames();
    world_->RunFrame();
    scheduler_->RunTiming(Timing::Frame);
    scheduler_->RunRoutines(RoutineWait::Kind::NextFrame);
    animators_->Step(clock_.DeltaTime());
    world_->RunLateFrame();
    scheduler_->RunTiming(Timing::Late);
    world_->RunGui();
    scheduler_->RunTiming(Timing::EndOfFrame);
    scheduler_->RunRoutines(RoutineWait::Kind::EndOfFrame);
    world_->RunDestruction();
    RunPhaseHooks(FramePhase::Present);

    inFrame_ = false;
    if (shutdownPending_)
        Shutdown();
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
    if (prefs_)
        prefs_->Save();
    logger_->Flush();
}

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> fn) {
    int id = nextHookId_++;
    phaseHooks_.push_back({id, phase, std::move(fn)});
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
