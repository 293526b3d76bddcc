/*
 * Boots the game's start-up component in a test engine and checks its ten-step sequence, then the
 * work it does on waking without that sequence. StartupTest writes a small content folder holding
 * the compiled tables, builds it into a package and points the engine's assets at it; a test then
 * installs the simulated services, creates the boot objects and steps frames until a given step
 * has finished. Progress comes back by two routes: a static observer records step numbers as they
 * end, and RunUntilStep notes their frames. The login flag, patch factory, observer and channel
 * manager outlive an engine, so they are reset around each boot.
 */
#include "Hotfix/GameAssetsMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAdMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "SDK/TimerMgr.h"
#include "engine/assets/assets.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "register_game_types.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Marrowfen::Quillory::ChannelSdkMgr;
using Marrowfen::Quillory::GameAssetsMgr;
using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::Singleton;

// A patch step that fails the way a broken stand-in would: by throwing when it starts.
class ThrowingPatch : public eng::GameOperation {
protected:
    // The test that installs this patch searches FailureText and the exception log for this exact
    // text, so change both together.
    void OnStart() override { throw std::runtime_error("patch stand-in broke"); }
};

// The content's compiled tables, which the build writes beside the test executables.
fs::path CompiledTablesDir() {
#ifdef FERROWICK_COMPILED_TABLES_DIR
    return FERROWICK_COMPILED_TABLES_DIR;
#else
    // With the error code overload a failed read gives an empty path instead of throwing. The
    // result is then the relative path tables/Bundles/Config, and the existence check in
    // WriteContent reports it.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Two parent steps leave the executable's own folder: /b/tests/run gives
    // /b/tables/Bundles/Config.
    return exe.parent_path().parent_path() / "tables" / "Bundles" / "Config";
#endif
}

// A boot object with the start-up component over a package built from a scratch content folder
// holding the content's tables, with the simulated store answering as the test's scenario says.
class StartupTest : public platform_test::PlatformTest {
protected:
    // Member initializers have run by now, so root_ is set before WriteContent uses it. The static
    // fields are cleared first because an isLogin left true by an earlier test would let step 8
    // pass without a start press.
    StartupTest() {
        GameAssetsMgr::isLogin = false;
        GameAssetsMgr::patchOperationFactory = nullptr;
        Marrowfen::Quillory::GameDataMgr::_preloadedConfigCache.reset();
        RegisterGameTypes(engine().Types());
        WriteContent();
        // Besides recording the number, the observer writes a log line, which lets LogIndex place
        // the end of a step among the lines the services log.
        GameAssetsMgr::stepFinishedObserver = [this](int step) {
            observed_.push_back(step);
            eng::LogInfo("step " + std::to_string(step) + " finished");
        };
    }
    // The observer captures this fixture, so it has to be cleared before the fixture goes; a later
    // boot would otherwise call into a destroyed object. Removal uses an error code because a
    // throw from a destructor would end the process.
    ~StartupTest() override {
        GameAssetsMgr::isLogin = false;
        GameAssetsMgr::patchOperationFactory = nullptr;
        GameAssetsMgr::stepFinishedObserver = nullptr;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // An ASSERT in here leaves this function only. The constructor or test that called it carries
    // on with whatever was written so far, so the first reported failure is the one to read.
    void WriteContent() {
        const fs::path content = root_ / "content";
        fs::create_directories(content / "Bundles" / "Config");
        std::ofstream(content / "package.json")
            << R"({"name": "DefaultPackage", "collectors": [{"folder": "Config", "tags": ["Configs"]}]})";
        fs::create_directories(content / "Resources");
        std::ofstream(content / "Resources" / "GameConfig.asset.json")
            << R"({"type": "GameConfig", "fields": {}})";
        const fs::path tables = CompiledTablesDir();
        for (auto name : cfg::Tables::kFileNames) {
            const std::string file = std::string(name) + ".bytes";
            ASSERT_TRUE(fs::exists(tables / file))
                << (tables / file) << " is missing: build the ferrowick_tables target";
            // Overwriting matters when a test writes the content more than once: root_ stays the
            // same over a Rebuild, and a plain copy would fail on the files already there.
            fs::copy_file(tables / file, content / "Bundles" / "Config" / file,
                          fs::copy_options::overwrite_existing);
        }
        auto result = eng::BuildPackage({content, {}});
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(eng::WritePackageBuild(result.build, root_ / "data"), "");
        eng::Engine::Current()->Assets().SetFolders(
            {root_ / "data" / "ReadOnly", dataDir(), content, root_ / "data"});
    }

    // Installs the simulation and gives the channel manager a fresh channel over it (the
    // manager outlives engines, and a disposed channel stays disposed).
    void Services(ChannelSdks::Sim::Scenario scenario = {}) {
        Install(std::move(scenario));
        ChannelSdkMgr::ResetDisposedFlag();
        // The qualified name calls the Release of the Singleton base directly, whatever Release
        // ChannelSdkMgr itself declares. The disposed flag is cleared on both sides: before, so
        // that Instance can be used, and after, so that the next use starts fresh.
        ChannelSdkMgr::Instance().Singleton<ChannelSdkMgr>::Release();
        ChannelSdkMgr::ResetDisposedFlag();
    }

    // The boot scene's components, as the scene file holds them.
    GameAssetsMgr& Boot() {
        world().CreateObject("AnalyticsAgent").AddComponent<Marrowfen::Quillory::AnalyticsAgent>();
        world().CreateObject("GameAdMgr").AddComponent<Marrowfen::Quillory::GameAdMgr>();
        GameAssetsMgr& mgr = world().CreateObject("GameAssetsMgr").AddComponent<GameAssetsMgr>();
        // AddComponent has already woken the component here, so this assignment counts for the
        // sequence that runs in later frames and not for waking.
        mgr.PlayMode = eng::PlayMode::EditorSimulation;
        return mgr;
    }

    // Steps frames, noting the frame each step finished in, until the step is reached or the
    // frames run out. Table files are read on worker threads, so frames also take real time.
    bool RunUntilStep(GameAssetsMgr& mgr, int step, int maxFrames = 1000000) {
        // Three limits end the loop: the step being reached, the frame count, and 30 seconds of
        // real time. The last keeps a stuck sequence from running through a million frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < maxFrames && mgr.LastFinishedStep() < step &&
                        std::chrono::steady_clock::now() < deadline;
             ++i) {
            Step();
            Note(mgr);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A shortfall reports the failure text and each logged line that is not plain Log, so a
        // caller's ASSERT_TRUE fails with the cause beside it.
        if (mgr.LastFinishedStep() < step) {
            ADD_FAILURE() << "stopped after step " << mgr.LastFinishedStep() << ": "
                          << mgr.FailureText();
            for (const auto& m : logs().messages)
                if (m.type != eng::LogType::Log)
                    ADD_FAILURE() << m.text;
        }
        return mgr.LastFinishedStep() >= step;
    }
    // Adds one entry for each step finished since the last call, so steps ending in the same frame
    // share a number: going from 6 to 8 in frame 120 appends 120 twice. Frames stepped outside
    // RunUntilStep are not noted, and a step finished there gets the frame of the next call.
    void Note(GameAssetsMgr& mgr) {
        while (static_cast<int>(stepFrames_.size()) < mgr.LastFinishedStep())
            stepFrames_.push_back(clock().FrameCount());
    }
    // The frame in which a step finished (1-based step), or -1.
    long long FrameOf(int step) const {
        // Step 1 is at index 0, so the argument must be at least 1; a step not yet noted gives -1.
        return step <= static_cast<int>(stepFrames_.size()) ? stepFrames_[step - 1] : -1;
    }

    // Finds the first message containing the fragment. A missing one gives npos, the largest
    // size_t, so an "is before" comparison passes when the later line is absent; check for npos
    // before relying on it. The const_cast is there because logs() is not const.
    std::size_t LogIndex(const std::string& fragment) const {
        auto& messages = const_cast<StartupTest*>(this)->logs().messages;
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (messages[i].text.find(fragment) != std::string::npos)
                return i;
        return std::string::npos;
    }

    fs::path root_ = dataDir() / "startup-package";
    // Entry i holds the frame for step i + 1. Neither list is emptied by Rebuild, so both describe
    // a single start only in tests that boot once.
    std::vector<long long> stepFrames_;
    std::vector<int> observed_;
};

// The first run stops at step 7, where the sequence waits for isLogin. Five idle frames show that
// it really waits, and setting the flag must then carry it through steps 8 to 10 within 50 frames.
TEST_F(StartupTest, TheTenStepsRunInOrderOncePerStartAndEnterTheBeginnerMatch) {
    Services();
    GameAssetsMgr& mgr = Boot();
    ASSERT_TRUE(RunUntilStep(mgr, 7));
    // Step 8 waits for the start button.
    Step(5);
    EXPECT_EQ(mgr.LastFinishedStep(), 7);
    GameAssetsMgr::isLogin = true;
    ASSERT_TRUE(RunUntilStep(mgr, 10, 50));
    EXPECT_EQ(mgr.FailureText(), "");

    // Less-or-equal, since consecutive steps may finish in one frame.
    for (int step = 2; step <= 10; ++step)
        EXPECT_LE(FrameOf(step - 1), FrameOf(step)) << step;
    // Each step is announced the moment it ends, before the next step logs anything.
    EXPECT_EQ(observed_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_LT(LogIndex("step 1 finished"), LogIndex("-----ChannelSdkMgr.LoginSdk--Start-"));
    // What each step asked of the services, in order.
    const std::vector<std::string> order = {
        "-----ChannelSdkMgr.InitSdk--Start-",
        "-----ChannelSdkMgr.InitSdk--End-",
        "-----ChannelSdkMgr.LoginSdk--Start-",
        "-----ChannelSdkMgr.LoginSdk--End-",
        "FsmInitializePackage.InitPackage-----playMode=Offline--packageName=DefaultPackage",
        "Package DefaultPackage patch done !",
        "-ChangeGamePlayState-1-",
    };
    // Each later line is checked for presence before its position is compared. The first needs no
    // such check: if it is missing its index is npos, and the comparison with the second fails by
    // itself.
    for (std::size_t i = 1; i < order.size(); ++i) {
        ASSERT_NE(LogIndex(order[i]), std::string::npos) << order[i];
        EXPECT_LT(LogIndex(order[i - 1]), LogIndex(order[i])) << order[i];
    }
    EXPECT_EQ(sim->CallsOf("store", "InitAntiAddictionLogin").size(), 1u);
    EXPECT_EQ(eng::Engine::Current()->Assets().DefaultPackage(),
              eng::Engine::Current()->Assets().GetPackage("DefaultPackage"));
    EXPECT_NE(mgr.GetObject().GetComponent<SpriteAtlasLoader>(), nullptr);
    EXPECT_TRUE(Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables != nullptr);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Guide);
    // The start-up object survives scene loads.
    EXPECT_EQ(mgr.GetObject().GetScene(), &world().SurvivorsScene());
}

// Each case boots a new engine with another stored value. An absent value acts like 0 and leads to
// the beginner match, while 1 and 7 both lead to the main city, so the choice is not tied to the
// value 1.
TEST_F(StartupTest, CombatGuideOverChoosesBetweenTheBeginnerMatchAndTheMainCity) {
    struct Case {
        std::optional<int> stored;
        GamePlayStateType mode;
        bool recordsLoaded;
    };
    const Case cases[] = {
        {std::nullopt, GamePlayStateType::Guide, false},
        {0, GamePlayStateType::Guide, false},
        {1, GamePlayStateType::MainCity, true},
        {7, GamePlayStateType::MainCity, true},
    };
    // An expired cooldown on every possible row: CheckAllCooldowns would reset the ad rows.
    const std::string stored =
        R"({"records":[{"itemId":9999,"usedCount":3,"cooldownEndTimestamp":1}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // Rebuild replaces the engine, so type registration, asset folders, services and prefs
        // must all be set up again before Boot.
        Rebuild(DefaultOptions());
        RegisterGameTypes(engine().Types());
        Marrowfen::Quillory::GameDataMgr::_preloadedConfigCache.reset();
        WriteContent();
        Services();
        if (c.stored)
            engine().Prefs().SetInt("CombatGuideOver", *c.stored);
        engine().Prefs().SetString("AdRecords_Cycle_Cooldown", stored);
        GameAssetsMgr::isLogin = true;
        GameAssetsMgr& mgr = Boot();
        ASSERT_TRUE(RunUntilStep(mgr, 10));
        EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), c.mode);
        // Records exist in memory only after LoadRecords.
        EXPECT_EQ(Marrowfen::Quillory::GameAdMgr::Instance().allRecords.size(),
                  c.recordsLoaded ? 1u : 0u);
    }
}

// With isLogin already true, step 8 has nothing to wait for and ends in the same frame as step 7,
// so both get the same noted frame.
TEST_F(StartupTest, StartPressedBeforeTheTablesLoadedLetsTheWaitPassAtOnce) {
    Services();
    GameAssetsMgr::isLogin = true;
    GameAssetsMgr& mgr = Boot();
    ASSERT_TRUE(RunUntilStep(mgr, 10));
    EXPECT_EQ(FrameOf(8), FrameOf(7));
}

// Step 4 runs the patch, so a throw there leaves 3 as the last finished step, with no tables
// loaded and no play state entered. The timer shows that the failure stops the sequence and not
// the frame loop.
TEST_F(StartupTest, ThrowingPatchEndsTheSequenceAtStepFourWhileTimersStillRun) {
    Services();
    GameAssetsMgr::patchOperationFactory = [](const std::string&, eng::PlayMode, eng::Component&) {
        return std::make_shared<ThrowingPatch>();
    };
    // Shared ownership keeps the counter alive for as long as the timer's callback exists, even if
    // the test leaves early.
    auto ticks = std::make_shared<int>(0);
    const int timer =
        GameBase::TimerMgr::Instance().AddTimer2(1000.f, [ticks](float) { ++*ticks; });
    GameAssetsMgr::isLogin = true;
    GameAssetsMgr& mgr = Boot();
    // RunUntilStep would report the stop itself as a failure, so the frames are stepped directly.
    for (int i = 0; i < 200; ++i)
        Step();
    GameBase::TimerMgr::Instance().RemoveTimer(timer);

    EXPECT_EQ(mgr.LastFinishedStep(), 3);
    EXPECT_NE(mgr.FailureText().find("patch stand-in broke"), std::string::npos);
    EXPECT_EQ(CountLogs(eng::LogType::Exception, "patch stand-in broke"), 1);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::None);
    EXPECT_FALSE(Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables);
    // 200 frames were stepped; the bound of 190 leaves room for a few without a tick.
    EXPECT_GE(*ticks, 190);
}

// The object is destroyed while step 8 waits for the start button. Pressing start afterwards must
// neither finish another step nor log an exception.
TEST_F(StartupTest, DestroyingTheStartUpObjectEndsTheWaitingSequenceQuietly) {
    Services();
    GameAssetsMgr& mgr = Boot();
    ASSERT_TRUE(RunUntilStep(mgr, 7));
    // Destruction takes effect during the following Step. From then on mgr refers to a dead
    // object, so the checks below use the static Instance and observed_ instead.
    eng::Destroy(mgr.GetObject());
    Step();
    EXPECT_EQ(GameAssetsMgr::Instance, nullptr);
    EXPECT_TRUE(ChannelSdkMgr::Instance().CurrentChannel().IsDisposed());
    GameAssetsMgr::isLogin = true;
    Step(5);
    EXPECT_EQ(observed_.size(), 7u);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::None);
}

// The refusal comes during the first step: InitSdk logs its start but never its end, so no step
// finishes and login is not reached. A quit request does not stop Step, which is why 30 more
// frames can run.
TEST_F(StartupTest, StoreRefusal2003QuitsAndTheLoginStepNeverRuns) {
    ChannelSdks::Sim::Scenario scenario;
    scenario.login.answers = {ChannelSdks::Sim::Answer::Fail(2003, "refused")};
    Services(scenario);
    GameAssetsMgr& mgr = Boot();
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_TRUE(engine().IsQuitRequested());
    EXPECT_EQ(mgr.LastFinishedStep(), 0);
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.InitSdk--End-"), 0);
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.LoginSdk--Start-"), 0);
}

// A live channel takes pause and resume without logging a ChannelSdkBase line. The manager
// outlives the engine, so its channel can still be asked about disposal after Shutdown.
TEST_F(StartupTest, PauseIsForwardedAndTheChannelIsReleasedAtQuit) {
    Services();
    Boot();
    Step();
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    EXPECT_EQ(CountLogs("ChannelSdkBase"), 0);
    EXPECT_FALSE(ChannelSdkMgr::Instance().CurrentChannel().IsDisposed());

    engine().Shutdown();
    EXPECT_TRUE(ChannelSdkMgr::Instance().CurrentChannel().IsDisposed());
}

// Counterpart of the previous test: with the channel released first, the same pause call must
// produce a ChannelSdkBase line, which proves that the pause gets as far as the channel.
TEST_F(StartupTest, PauseAfterDisposalReachesTheChannelAndRaisesItsDisposedError) {
    Services();
    Boot();
    Step();
    ChannelSdkMgr::Instance().Release();
    engine().SetApplicationPaused(true);
    EXPECT_GE(CountLogs("ChannelSdkBase"), 1);
}

// Waking: quality, frame rate and seed, without the sequence, in a zone fourteen hours east of
// UTC (restored afterwards), so a seed from UTC ticks differs from one from local ticks.
class StartupWakeTest : public EngineTest {
protected:
    // POSIX zone strings count hours west of UTC as positive, so LINT-14 means fourteen hours
    // ahead. tzset makes the C library read the changed variable.
    StartupWakeTest() {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        ::setenv("TZ", "LINT-14", 1);
        ::tzset();
    }
    ~StartupWakeTest() override {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which the destructor restores by unsetting it; a variable
    // set to an empty string is kept as a value.
    std::optional<std::string> saved_;
};

TEST_F(StartupWakeTest, WakeSelectsTheCheapestLevelAndSeedsFromLocalTicks) {
    // 2026-12-27 10:30 UTC is 2026-12-28 00:30 local: 639340146000000000 ticks since year 1,
    // which modulo 2147483647 is the seed (UTC ticks would give 1845169160).
    const eng::DateTime fixed(2026, 12, 27, 10, 30, 0, 0, eng::DateTimeKind::Utc);
    engine().Wall().SetSource([fixed] { return fixed; });
    ASSERT_EQ(engine().Wall().Now().Ticks(), 639340146000000000) << "the zone is not in effect";
    // Switched on first so that finding it off below is the work of waking.
    engine().SetVSync(true);
    world().CreateObject("GameAssetsMgr").AddComponent<GameAssetsMgr>();

    EXPECT_EQ(engine().QualityLevel(), 0);
    EXPECT_TRUE(engine().QualityExpensiveChangesApplied());
    EXPECT_FALSE(engine().VSync());
    EXPECT_EQ(engine().TargetFrameRate(), 70);
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "[DynamicQuality] 固定低画质 -> Low"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "----当前渠道是ANDROID_JOVR--"));
    // The seed itself is not compared; equal first draws from two generators stand for equal
    // seeds.
    eng::Random expected(1186512115u);
    EXPECT_EQ(engine().Rng().NextUInt(), expected.NextUInt());
    EXPECT_EQ(GameAssetsMgr::Instance, world().FindComponents<GameAssetsMgr>().front());
}

// An empty level list leaves the quality level at -1 and logs a warning, but waking goes on: the
// configured frame rate of 30 still becomes 70, and the random seed is still applied.
TEST_F(StartupWakeTest, WithoutQualityLevelsOnlyAWarningAndTheRestStillHappens) {
    auto options = DefaultOptions();
    options.qualityLevels.clear();
    options.seed = 1234;
    options.targetFrameRate = 30;
    options.device.platform = eng::PlatformProfile::Browser;
    Rebuild(options);
    world().CreateObject("GameAssetsMgr").AddComponent<GameAssetsMgr>();

    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "[DynamicQuality] 无效画质等级: 0"));
    EXPECT_EQ(engine().QualityLevel(), -1);
    EXPECT_EQ(engine().TargetFrameRate(), 70);
    // The given seed replaces the clock's.
    eng::Random expected(1234);
    EXPECT_EQ(engine().Rng().NextUInt(), expected.NextUInt());
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "ANDROID_JOVR"));
}

TEST_F(StartupWakeTest, PlayModeFollowsThePlatform) {
    struct Case {
        eng::PlatformProfile platform;
        eng::PlayMode configured;
        eng::PlayMode expected;
    };
    // Editor platforms keep the configured mode, Browser gives Web even when Offline is
    // configured, and the phones and the Windows player give Offline.
    const Case cases[] = {
        {eng::PlatformProfile::Android, eng::PlayMode::EditorSimulation, eng::PlayMode::Offline},
        {eng::PlatformProfile::IPhone, eng::PlayMode::Host, eng::PlayMode::Offline},
        {eng::PlatformProfile::Browser, eng::PlayMode::Offline, eng::PlayMode::Web},
        {eng::PlatformProfile::WindowsEditor, eng::PlayMode::Host, eng::PlayMode::Host},
        {eng::PlatformProfile::MacEditor, eng::PlayMode::EditorSimulation,
         eng::PlayMode::EditorSimulation},
        {eng::PlatformProfile::WindowsPlayer, eng::PlayMode::Host, eng::PlayMode::Offline},
    };
    for (const Case& c : cases) {
        auto options = DefaultOptions();
        options.device.platform = c.platform;
        // ChoosePlayMode is static and receives just the configured mode, so the platform has to
        // come from a rebuilt engine.
        Rebuild(options);
        EXPECT_EQ(GameAssetsMgr::ChoosePlayMode(c.configured), c.expected)
            << eng::PlatformProfileName(c.platform);
    }
}

// Seven slots make 0 to 6 valid, so -1 and 7 test both edges. Slot 0 holds a curve without keys
// and gives 0; slot 1 falls from 1 to 0 and gives 0.5 halfway; slot 2 shows that values above 1
// are not clamped.
TEST_F(StartupWakeTest, BulletCurveValueIsZeroOutsideTheSlotsAndForEmptySlots) {
    GameAssetsMgr& mgr = world().CreateObject("GameAssetsMgr").AddComponent<GameAssetsMgr>();
    mgr.bulletCurveCfg.resize(7);
    mgr.bulletCurveCfg[1] = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
    mgr.bulletCurveCfg[2] = eng::AnimationCurve::Linear(0.f, 5.f, 1.f, 5.f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(-1, 0.5f), 0.f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(7, 0.5f), 0.f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(0, 0.5f), 0.f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(2, 0.5f), 5.f);
}

TEST_F(StartupWakeTest, DiagnosticsLogTheScreenNativeSizeAndScale) {
    GameAssetsMgr& mgr = world().CreateObject("GameAssetsMgr").AddComponent<GameAssetsMgr>();
    // Waking has logged lines of its own; clearing them lets the checks below use fixed positions
    // from 0.
    logs().messages.clear();
    mgr.OnScreenResolutionChanged(1920, 1080);
    ASSERT_GE(logs().messages.size(), 4u);
    EXPECT_EQ(logs().messages[0].text, "\n📱 分辨率发生变化！");
    EXPECT_EQ(logs().messages[1].text, "✅ 帧缓存（实际渲染）尺寸：1920 × 1080");
    EXPECT_EQ(logs().messages[2].text, "🖥️ 显示器原生分辨率：1920 × 1080");
    EXPECT_EQ(logs().messages[3].text, "📌 渲染缩放比例：X=1.00 | Y=1.00");
}

TEST_F(StartupWakeTest, BootSceneDataSetsTheStartUpComponentAndItsNeighbours) {
    RegisterGameTypes(engine().Types());
    // The DownloadAgent reference names id 4, which is defined further down, so references must
    // resolve after all objects are known. The second curve's tangents of -1 match its slope from
    // 1 to 0, making it a straight line with 0.5 in the middle.
    const eng::ObjectTreeAsset boot("Boot.scene.json", eng::OrderedJson::parse(R"({
      "format": 1,
      "objects": [
        {"id": 1, "name": "GameAssetsMgr", "components": [
          {"id": 2, "type": "Marrowfen.Quillory.GameAssetsMgr", "fields": {
            "PlayMode": "Host",
            "DownloadAgent": {"ref": 4},
            "bulletCurveCfg": [
              {"keys": []},
              {"keys": [{"time": 0, "value": 1, "inTangent": -1, "outTangent": -1},
                        {"time": 1, "value": 0, "inTangent": -1, "outTangent": -1}]}
            ]}}]},
        {"id": 3, "name": "Download", "components": [
          {"id": 4, "type": "Marrowfen.Quillory.DownloadAgent"}]},
        {"id": 5, "name": "AnalyticsAgent", "components": [
          {"id": 6, "type": "Marrowfen.Quillory.AnalyticsAgent"}]},
        {"id": 7, "name": "GameAdMgr", "components": [
          {"id": 8, "type": "Marrowfen.Quillory.GameAdMgr"}]}
      ]})"));
    const auto built = eng::BuildObjectTree(boot, nullptr, true, {});
    ASSERT_TRUE(built.ok) << built.error;
    ASSERT_NE(GameAssetsMgr::Instance, nullptr);
    const GameAssetsMgr& mgr = *GameAssetsMgr::Instance;
    EXPECT_EQ(mgr.PlayMode, eng::PlayMode::Host);
    EXPECT_NE(mgr.DownloadAgent.Get(), nullptr);
    ASSERT_EQ(mgr.bulletCurveCfg.size(), 2u);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(mgr.GetBulletCurveValue(0, 0.5f), 0.f);
    EXPECT_EQ(Marrowfen::Quillory::AnalyticsAgent::Instance,
              world().FindComponents<Marrowfen::Quillory::AnalyticsAgent>().front());
    EXPECT_TRUE(Marrowfen::Quillory::GameAdMgr::isInstanceAlive());
}

}  // namespace
