/*
 * Runs whole frames through the fixture and checks what the engine promises around them, from
 * phase order, quitting and shutdown to pacing, quality levels, wall clock and screen size. The
 * order tests let hooks and continuations append words to a journal that is compared after a Step,
 * so the journal must outlive whatever still writes to it. Tests that need other options change a
 * copy of DefaultOptions and call Rebuild, which shuts the old engine down and takes its objects
 * with it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/debuggui/debug_gui.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"
#include "tests/support/engine_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// The wait is taken by value, so it lives in the coroutine while suspended. The journal is held by
// reference and the text by pointer, so both must last until the wait ends; the callers pass
// string literals.
eng::Task<> NoteAfter(Journal& j, eng::Task<> wait, const char* text) {
    co_await std::move(wait);
    j.push_back(text);
}

// Started before the first Step, its one wait ends in frame 1, after the frame hooks and before
// the late hooks.
eng::Routine NoteRoutine(Journal& j) {
    co_await eng::routine::NextFrame();
    j.push_back("routine");
}

// Records every per-frame hook and, from its first frame hook, starts one wait per timing.
class PhaseProbe : public eng::Component {
public:
    explicit PhaseProbe(Journal& j) : j_(j) {}
    void OnFixedStep() override { j_.push_back("fixed hook"); }
    void OnFirstFrame() override {
        j_.push_back("first frame");
        NoteAfter(j_, eng::Yield(eng::Timing::Fixed), "fixed continuation").Forget();
        NoteAfter(j_, eng::Yield(eng::Timing::Frame), "frame continuation").Forget();
        NoteAfter(j_, eng::Yield(eng::Timing::Late), "late continuation").Forget();
        NoteAfter(j_, eng::EndOfFrame(), "end of frame").Forget();
    }
    void OnFrame() override { j_.push_back("frame hook"); }
    void OnLateFrame() override { j_.push_back("late hook"); }
    void OnGui() override { j_.push_back("gui"); }
    void OnDestroyed() override { j_.push_back("destroyed"); }

private:
    Journal& j_;
};

TEST_F(EngineTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
    Journal j;
    engine().SetFixedFrameDelta(0.02);  // one fixed step per frame
    // Present is registered first on purpose of the check: the phase, not the order of adding,
    // decides when a hook runs. The returned ids are kept for removal at the end.
    const int hooks[] = {
        engine().AddPhaseHook(eng::FramePhase::Present, [&] { j.push_back("present"); }),
        engine().AddPhaseHook(eng::FramePhase::AfterFixedStep,
                              [&] { j.push_back("after fixed step"); }),
        engine().AddPhaseHook(eng::FramePhase::FrameStart, [&] { j.push_back("frame start"); }),
    };
    auto& probe = world().CreateObject("probe").AddComponent<PhaseProbe>(j);
    probe.StartRoutine(NoteRoutine(j));
    Step();
    // Frame 1's fixed step ran before the probe started; its fixed wait runs in frame 2.
    EXPECT_EQ(j, (Journal{"frame start", "after fixed step", "first frame", "frame hook",
                          "frame continuation", "routine", "late hook", "late continuation", "gui",
                          "end of frame", "present"}));
    j.clear();
    // Posted work waits for the next Step and runs ahead of its frame start hooks.
    eng::MainThread::Post([&] { j.push_back("posted"); });
    Step();
    EXPECT_EQ(j, (Journal{"posted", "frame start", "fixed hook", "after fixed step",
                          "fixed continuation", "frame hook", "late hook", "gui", "present"}));
    j.clear();
    // Marked between frames, the probe gets no fixed, frame, late or gui hook in the next Step; it
    // is destroyed at that frame's end, before Present.
    eng::Destroy(probe);
    Step();
    EXPECT_EQ(j, (Journal{"frame start", "after fixed step", "destroyed", "present"}));
    // These hooks hold the local journal by reference and the fixture's engine outlives the test
    // body, so they come off before the journal goes.
    for (int hook : hooks)
        engine().RemovePhaseHook(hook);
}

class QuitFromThreadAt : public eng::Component {
public:
    explicit QuitFromThreadAt(int frame) : frame_(frame) {}
    void OnFrame() override {
        if (eng::Engine::Current()->Clock().FrameCount() != frame_)
            return;
        eng::Engine* engine = eng::Engine::Current();
        // The join makes the request land before this hook returns, so the run ends after exactly
        // this frame and not at some later one.
        std::thread([engine] { engine->RequestQuit(); }).join();
    }

private:
    int frame_;
};

TEST_F(EngineTest, RequestQuitFromAnotherThreadEndsTheLoopAfterThatFrame) {
    world().CreateObject("quitter").AddComponent<QuitFromThreadAt>(5);
    // Run returns with the engine already shut down and its world emptied, so no separate Shutdown
    // call is needed.
    EXPECT_EQ(engine().Run(), 0);
    EXPECT_EQ(clock().FrameCount(), 5);
    EXPECT_TRUE(engine().IsShutDown());
    EXPECT_EQ(world().ObjectCount(), 0u);
}

TEST_F(EngineTest, OnlyOneEngineLivesAtATime) {
    EXPECT_EQ(eng::Engine::Current(), &engine());
    // The refused constructor must leave Current pointing at the first engine, which the next line
    // checks.
    EXPECT_THROW(eng::Engine second(DefaultOptions()), eng::InvalidOperationError);
    EXPECT_EQ(eng::Engine::Current(), &engine());
    eng::Ref<eng::GameObject> ref(world().CreateObject("o"));
    Rebuild(DefaultOptions());
    EXPECT_FALSE(ref) << "objects of an engine that was shut down are gone";
}

class ShutsDownInFrame : public eng::Component {
public:
    void OnFrame() override { eng::Engine::Current()->Shutdown(); }
    void OnLateFrame() override { ++lateFrames; }
    int lateFrames = 0;
};

TEST_F(EngineTest, ShutdownFromInsideAFrameWaitsForTheFrameToEnd) {
    auto& c = world().CreateObject("o").AddComponent<ShutsDownInFrame>();
    int* late = &c.lateFrames;
    // Starts at -1 to keep the outcomes apart: -1 means the watch was not destroyed, 0 that
    // destruction came before the late hooks, 1 that it came after them.
    int seen = -1;
    struct Watch : eng::Component {
        int* late;
        int* seen;
        void OnDestroyed() override { *seen = *late; }
    };
    auto& w = world().CreateObject("w").AddComponent<Watch>();
    w.late = late;
    w.seen = &seen;
    Step();
    EXPECT_TRUE(engine().IsShutDown());
    EXPECT_EQ(seen, 1) << "the frame's late hooks ran before the objects were destroyed";
    Step();  // a shut-down engine steps no more
    EXPECT_EQ(clock().FrameCount(), 1);
}

TEST_F(EngineTest, PacedRunsTakeRealTime) {
    eng::EngineOptions options = DefaultOptions();
    // Without a fixed delta the frames follow real time, which lets the target rate of 100 space
    // them 10 ms apart. Ten frames have nine gaps between them, hence 0.09 s; there is no upper
    // bound because a busy machine may take longer.
    options.fixedFrameDelta = 0.0;
    options.targetFrameRate = 100;
    Rebuild(options);
    world().CreateObject("quitter").AddComponent<QuitFromThreadAt>(10);
    auto start = std::chrono::steady_clock::now();
    engine().Run();
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.09) << "9 paced gaps at 100 frames per second";
    EXPECT_GT(clock().RealtimeSinceStartup(), 0.0);
}

}  // namespace

TEST_F(EngineTest, QualityLevelsComeFromTheOptionsAndRefuseAnIndexOutOfRange) {
    EXPECT_EQ(engine().QualityLevels(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(engine().QualityLevel(), 2);
    EXPECT_TRUE(engine().SetQualityLevel(0, false));
    EXPECT_EQ(engine().QualityLevel(), 0);
    EXPECT_FALSE(engine().QualityExpensiveChangesApplied());
    // With three levels the valid indexes are 0 to 2, so these are the nearest values outside. A
    // refused index leaves the current level alone.
    for (int bad : {-1, 3}) {
        EXPECT_FALSE(engine().SetQualityLevel(bad)) << bad;
        EXPECT_EQ(engine().QualityLevel(), 0) << bad;
    }

    auto options = DefaultOptions();
    // With no levels the current index is -1, and even index 0 is refused.
    options.qualityLevels.clear();
    options.vsync = true;
    Rebuild(options);
    EXPECT_EQ(engine().QualityLevel(), -1);
    EXPECT_FALSE(engine().SetQualityLevel(0));
    EXPECT_TRUE(engine().VSync());
}

TEST_F(EngineTest, ASetWallClockStartsAtItsLocalMomentAndRunsWithTheStepsEvenWhenTimeStops) {
    const char* zone = std::getenv("TZ");
    // Copied because the setenv call below may invalidate the pointer from getenv. Afterwards zone
    // is tested for null and not read, which keeps an unset variable distinct from an empty one.
    const std::string saved = zone != nullptr ? zone : "";
    // POSIX offsets count westward, so CST-8 is eight hours ahead of UTC and 10:00 local is 02:00
    // UTC. The zone has to be in place before the local start time is parsed.
    setenv("TZ", "CST-8", 1);
    tzset();
    auto options = DefaultOptions();
    options.wallClockStart =
        eng::DateTime::ParseSortable("2026-03-01T10:00:00", eng::DateTimeKind::Local);
    Rebuild(options);
    EXPECT_EQ(engine().Wall().Now().Format("yyyy-MM-dd HH:mm:ss.fff"), "2026-03-01 10:00:00.000");
    EXPECT_EQ(engine().Wall().UtcNow().Format("HH:mm:ss"), "02:00:00");
    // Seventy frames of 1/70 s make one second; the 35 below add half a second although scaled
    // time stands still.
    Step(70);
    EXPECT_EQ(engine().Wall().Now().Format("HH:mm:ss.fff"), "10:00:01.000");
    // A paused game's clock stops; the wall clock does not.
    clock().SetTimeScale(0.0);
    Step(35);
    EXPECT_EQ(engine().Wall().Now().Format("HH:mm:ss.fff"), "10:00:01.500");
    if (zone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Lower order numbers run first: -100, then the two hooks with the default order in the sequence
// they were added, then 5. Hooks are added out of that sequence so that adding order alone would
// fail the check.
TEST_F(EngineTest, PhaseHooksRunByTheirOrderThenAsTheyWereAdded) {
    std::vector<std::string> ran;
    engine().AddPhaseHook(eng::FramePhase::Present, [&ran] { ran.push_back("pacing"); });
    const int late = engine().AddPhaseHook(
        eng::FramePhase::Present, [&ran] { ran.push_back("after"); }, 5);
    engine().AddPhaseHook(
        eng::FramePhase::Present, [&ran] { ran.push_back("picture"); }, -100);
    engine().AddPhaseHook(eng::FramePhase::Present, [&ran] { ran.push_back("audio"); });
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"picture", "pacing", "audio", "after"}));
    engine().RemovePhaseHook(late);
    ran.clear();
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"picture", "pacing", "audio"}));
}

TEST_F(EngineTest, TheScreenSizeIsTheDeviceServicesOneValue) {
    auto options = DefaultOptions();
    options.device.screenWidth = 1280;
    options.device.screenHeight = 720;
    Rebuild(options);
    EXPECT_EQ(eng::ui::ScreenSize(), glm::ivec2(1280, 720));
    EXPECT_EQ(engine().Device().NativeDisplayWidth(), 1280);
    EXPECT_EQ(engine().DebugGui().ScreenSize(), glm::vec2(1280, 720));
    // Written through the ui function and read back through the device service, which shows that
    // both use one stored size.
    eng::ui::SetScreenSize({800, 600});
    EXPECT_EQ(engine().Device().ScreenWidth(), 800);
    EXPECT_EQ(engine().Device().ScreenHeight(), 600);
    EXPECT_EQ(engine().Device().NativeDisplayWidth(), 1280) << "the display stays";
}
