/*
 * Runs whole scene switches through the ResMgr singleton in a simulated world and checks the
 * loading bar, the opened screen, the music, the logs and the active scene. A test starts
 * ChageScene, detaches the task with Forget and then advances frames with Step or
 * StepUntilSettled, because a switch completes over many frames. Some tests start a second switch
 * at a chosen moment or make the first one fail, then check which handles, delayed actions and
 * error logs remain. The fixture records opened screens, camera modes and music, and the
 * assertions compare those records with the scene row that was asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"
#include "tests/game/Hotfix/UI/Base/ResMgrFixture.h"

namespace resmgr_test {
namespace {

using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayState;
using Marrowfen::Quillory::GamePlayStateType;

bool HasError(eng::testing::LogCapture& logs, const std::string& text) {
    return logs.Contains(eng::LogType::Error, text);
}

TEST_F(SwitchTest, MainCityFillsTheBarSteadilyThenHidesItOpensTheScreenAndAsksForMusic) {
    // Loads that take several frames give the bar intermediate values to record.
    eng::Engine::Current()->Assets().SetLoadFrames(4);
    std::vector<float> trace;
    double finishedAt = -1, hiddenAt = -1;
    ResMgr::Instance().ChageScene(1).Forget();
    EXPECT_TRUE(LoadingShown());
    EXPECT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::Loading);
    // The loop ends on the first frame without the loading screen. The limit of 400 frames stops a
    // stuck switch from hanging the test; hiddenAt then stays at -1 and the assertion below fails.
    for (int i = 0; i < 400 && hiddenAt < 0; ++i) {
        Step();
        if (finishedAt < 0 && ResMgr::Instance().State() == ResMgr::MgrState::Finished)
            finishedAt = clock().Time();
        if (LoadingShown())
            trace.push_back(loadingFill->FillAmount());
        else
            hiddenAt = clock().Time();
    }
    // These frames run past the hiding so that delayed music has been requested, and a screen
    // opened twice or music asked for twice would show up in the exact comparisons below.
    Step(60);
    ASSERT_GE(finishedAt, 0);
    ASSERT_GE(hiddenAt, 0);
    ASSERT_GT(trace.size(), 5u);
    for (std::size_t i = 1; i < trace.size(); ++i)
        EXPECT_GE(trace[i], trace[i - 1]) << "at frame " << i;
    EXPECT_FLOAT_EQ(trace.back(), 1.f);
    // The full bar has to stay for 0.1 s after Finished. The 1e-9 absorbs rounding in the
    // subtraction of clock times, and the upper bound allows less than one extra frame because
    // hiding is noticed only at frame steps.
    EXPECT_GE(hiddenAt - finishedAt, 0.1 - 1e-9);
    EXPECT_LT(hiddenAt - finishedAt, 0.1 + kFrameDelta);
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    ASSERT_EQ(Bgm().size(), 1u);
    EXPECT_EQ(Bgm()[0].key, "bgm_maincity");
    EXPECT_FLOAT_EQ(Bgm()[0].delaySeconds, 0.5f);
    // The only manager is the new scene's: it heard the scene-loaded callback's message.
    EXPECT_EQ(cameraModes, std::vector<bool>{true});
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_EQ(world().ActiveScene().Name(), "Scene_MainCity");
    EXPECT_EQ(ResMgr::Instance().sceneHandle, nullptr);
}

TEST_F(SwitchTest, RowsWithoutScreensOrMusicOpenAndPlayOnlyWhatTheyName) {
    struct Case {
        int row;
        std::vector<std::string> opened;
        std::vector<std::string> music;
        std::vector<bool> cameraModes;
    };
    // Rows 11 and 12 name neither screen nor music, so both lists stay empty. The camera modes
    // still arrive for them, which shows that those messages do not depend on a screen being
    // opened.
    const Case cases[] = {
        {11, {}, {}, {true}},
        {12, {}, {}, {true, false}},
        {3, {"UICombatGuide"}, {"bgm_guide"}, {true, false}},
        {2, {"UICombatMain"}, {"bgm_splash"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The room outlives each iteration, so it is reset before the seat is filled; otherwise
        // settings from the previous case would leak into this one.
        room() = Marrowfen::Quillory::RoomData{};
        room().MaxPlayerNum = 6;
        Seat(1, 1001001);
        opened.clear();
        cameraModes.clear();
        // Bgm() keeps growing over the iterations, so only the entries from this index onwards
        // belong to the current case.
        std::size_t before = Bgm().size();
        ResMgr::Instance().ChageScene(c.row).Forget();
        ASSERT_TRUE(StepUntilSettled());
        EXPECT_EQ(opened, c.opened);
        std::vector<std::string> music;
        for (std::size_t i = before; i < Bgm().size(); ++i)
            music.push_back(Bgm()[i].key);
        EXPECT_EQ(music, c.music);
        EXPECT_EQ(cameraModes, c.cameraModes);
    }
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(SwitchTest, UnknownRowOrTypeChangesNothingBeyondTheError) {
    ResMgr::Instance().ChageScene(99).Forget();
    Step(10);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(HasError(logs(), "ResMgr.ChangeScene not found scene config with id 99"));
    EXPECT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::None);
    EXPECT_FALSE(LoadingShown());
    // No cancellation source exists, so an unknown id is rejected before the switch sets up any
    // state of its own.
    EXPECT_FALSE(ResMgr::Instance().cts.has_value());

    // A row of another type stops after the release of the previous switch's leftovers.
    ResMgr::Instance().ChageScene(14).Forget();
    Step(10);
    // The count is still the single error from id 99, so row 14 stops without logging an error.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::None);
    EXPECT_NE(world().ActiveScene().Name(), "Scene_Splash_01");
}

TEST_F(SwitchTest, MatchSharesFollowTheRoomCapacityNotTheSeatsFilled) {
    struct Case {
        int row;
        int seats;
        float roleWeight;
    };
    // The last column is the share of the bar given to the roles: 0.15 for row 2 and 0.5 for row
    // 3. Each row runs with three and with six seats so that a dependence on filled seats would
    // show.
    const Case cases[] = {{2, 3, 0.15f}, {2, 6, 0.15f}, {3, 3, 0.5f}, {3, 6, 0.5f}};
    eng::Engine::Current()->Assets().SetLoadFrames(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", seats " << c.seats);
        room() = Marrowfen::Quillory::RoomData{};
        room().MaxPlayerNum = 6;
        for (int seat = 1; seat <= c.seats; ++seat)
            Seat(seat, seat % 2 ? 1001001 : 1002001, seat % 2 ? 10010 : 10020);
        ResMgr::Instance().ChageScene(c.row).Forget();
        std::vector<Marrowfen::Quillory::WeightedLoadHandle> loads;
        std::vector<Marrowfen::Quillory::WeightedInstantiate> instances;
        // Both lists have to be copied while the switch runs, since weightedInstantiate is empty
        // again once it settles. The loads are taken on the first frame that has them, and the
        // loop ends when instances appear.
        for (int i = 0; i < 600 && instances.empty(); ++i) {
            Step();
            auto& mgr = ResMgr::Instance();
            if (loads.empty() && !mgr.weightedLoadHandle.empty())
                loads = mgr.weightedLoadHandle;
            if (!mgr.weightedInstantiate.empty())
                instances = mgr.weightedInstantiate;
        }
        // Each filled seat needs four templates, so three seats give 12 entries and six seats give
        // 24.
        const std::size_t templates = static_cast<std::size_t>(c.seats) * 4;
        ASSERT_EQ(loads.size(), templates);
        ASSERT_EQ(instances.size(), templates);
        for (std::size_t i = 0; i < templates; ++i) {
            // Entries are grouped by seat: indices 0 to 3 carry the name 1, indices 4 to 7 the
            // name 2, and so on.
            EXPECT_EQ(loads[i].name, std::to_string(i / 4 + 1));
            // Loading uses 60% of the role share and divides by the room capacity of 6. For row 2
            // that is 0.15 * 0.6 / 6 = 0.015 per load, with three seats as well as with six.
            EXPECT_FLOAT_EQ(loads[i].weight, c.roleWeight * 0.6f / 6.f);
            EXPECT_EQ(instances[i].name, loads[i].name);
            // Instantiation uses the other 40% and divides by the real number of templates. For
            // row 2 that is 0.06 / 12 = 0.005 with three seats and 0.06 / 24 = 0.0025 with six.
            EXPECT_FLOAT_EQ(instances[i].weight,
                            c.roleWeight * 0.4f / static_cast<float>(templates));
        }
        ASSERT_TRUE(StepUntilSettled());
        // Every template handle of the switch went once its instances existed.
        EXPECT_TRUE(ResMgr::Instance().weightedInstantiate.empty());
        // The copies in loads still refer to the handles, so a false IsValid means that the switch
        // released them explicitly and did not merely drop its list.
        for (const auto& entry : loads)
            EXPECT_FALSE(entry.handle->IsValid());
    }
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(SwitchTest, SeatWithUnknownRoleLevelIsSkippedAndTheMatchStillLoads) {
    room().MaxPlayerNum = 6;
    Seat(1, 1001001);
    Seat(4, 4242001);
    Seat(5, 1002001, 10020);
    eng::Engine::Current()->Assets().SetLoadFrames(2);
    ResMgr::Instance().ChageScene(2).Forget();
    std::vector<std::string> names;
    // The loop stops at the first frame that has entries, so each name is collected once. Seat 4
    // contributes nothing, and the seats around it keep their own numbers.
    for (int i = 0; i < 600 && names.empty(); ++i) {
        Step();
        for (const auto& e : ResMgr::Instance().weightedLoadHandle)
            names.push_back(e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "1", "1", "1", "5", "5", "5", "5"}));
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(HasError(logs(), "---CreatePlayer -1配置错误"));
    EXPECT_EQ(opened, std::vector<std::string>{"UICombatMain"});
}

TEST_F(SwitchTest, MissingSkinTemplateIsLoggedAndSkipped) {
    room().MaxPlayerNum = 6;
    Seat(1, 1001001, 10099);  // no templates for this outfit
    ResMgr::Instance().ChageScene(2).Forget();
    ASSERT_TRUE(StepUntilSettled());
    // Three of the seat's four templates are skin parts, and each missing one logs its own error.
    // The role template still loads, so the switch as a whole does not fail.
    EXPECT_EQ(CountLogs(eng::LogType::Error, "资源加载失败：1"), 3);
    EXPECT_FALSE(logs().Contains(eng::LogType::Error, "ChageScene failed"));
    EXPECT_EQ(opened, std::vector<std::string>{"UICombatMain"});
}

TEST_F(SwitchTest, SecondSwitchEndsTheFirstQuietlyAndReleasesItsHandles) {
    room().MaxPlayerNum = 6;
    Seat(1, 1001001);
    Seat(4, 1002001, 10020);
    eng::Engine::Current()->Assets().SetLoadFrames(6);
    ResMgr::Instance().ChageScene(2).Forget();
    std::vector<Marrowfen::Quillory::WeightedLoadHandle> firstLoads;
    // Waits until the first switch has queued its role loads, so that the second one interrupts it
    // in the middle of loading. Two seats with four templates each give the eight entries asserted
    // below.
    for (int i = 0; i < 600 && firstLoads.empty(); ++i) {
        Step();
        firstLoads = ResMgr::Instance().weightedLoadHandle;
    }
    ASSERT_EQ(firstLoads.size(), 8u);
    // If the load had already finished, the test would no longer cover the cancelling of a pending
    // one. The six load frames set above keep it pending.
    ASSERT_FALSE(firstLoads[0].handle->IsDone());

    ResMgr::Instance().ChageScene(1).Forget();
    ASSERT_TRUE(StepUntilSettled());
    // Extra frames give any remaining work of the first switch time to log an error or open its
    // screen.
    Step(20);
    EXPECT_EQ(ErrorCount(), 0);
    for (const auto& entry : firstLoads)
        EXPECT_FALSE(entry.handle->IsValid());
    // Invalid handles alone do not prove that the assets were unloaded, so the package is asked as
    // well, for roles and skin parts of both seats.
    for (const char* address : {"Role1001", "Role1002", "Pfb_SkinC10010_0", "Pfb_SkinC10020_2"})
        EXPECT_FALSE(package->IsLoaded(address)) << address;
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    ASSERT_EQ(Bgm().size(), 1u);
    EXPECT_EQ(Bgm()[0].key, "bgm_maincity");
    EXPECT_EQ(world().ActiveScene().Name(), "Scene_MainCity");
}

TEST_F(SwitchTest, SecondSwitchDuringTheFirstsScreenDelayKeepsItsOwnLoadingScreen) {
    ResMgr::Instance().ChageScene(1).Forget();
    // Stops in the gap between Finished and the hiding of the loading screen 0.1 s later, which is
    // when the second switch has to start.
    for (int i = 0; i < 600 && ResMgr::Instance().State() != ResMgr::MgrState::Finished; ++i)
        Step();
    ASSERT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::Finished);
    // Slow loads keep the second switch busy while the delay of the first one runs out.
    eng::Engine::Current()->Assets().SetLoadFrames(30);
    ResMgr::Instance().ChageScene(11).Forget();
    Step(12);  // past the first switch's 0.1 s
    // If the first switch carried on after its delay, it would hide this loading screen, open
    // UIMainCityMain and ask for its music.
    EXPECT_TRUE(LoadingShown());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Bgm().empty());
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(SwitchTest, SceneWithoutScreenManagerWarnsAfterTwentySecondsAndFinishes) {
    double loadedAt = -1;
    // The callback writes to a local variable by reference, so it is unsubscribed before the test
    // returns.
    int id = eng::Engine::Current()->Assets().SubscribeSceneLoaded(
        [&](const std::string&) { loadedAt = clock().RealtimeSinceStartup(); });
    ResMgr::Instance().ChageScene(13).Forget();
    double warnedAt = -1;
    const char* warning = "[ResMgr] UIMgr not ready before timeout, continue scene loading.";
    for (int i = 0; i < 70 * 25 && warnedAt < 0; ++i) {
        Step();
        if (logs().Contains(eng::LogType::Warning, warning))
            warnedAt = clock().RealtimeSinceStartup();
    }
    eng::Engine::Current()->Assets().UnsubscribeScene(id);
    ASSERT_GE(loadedAt, 0);
    ASSERT_GE(warnedAt, 0);
    // The timeout counts from the moment the scene is loaded, not from the start of the switch. It
    // is checked frame by frame, hence the few frames of tolerance above 20 s.
    EXPECT_GE(warnedAt - loadedAt, 20.0);
    EXPECT_LT(warnedAt - loadedAt, 20.0 + 4 * kFrameDelta);
    EXPECT_FALSE(ResMgr::Instance().isUIMgrAwake);
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(CountLogs(eng::LogType::Warning, warning), 1);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(SwitchTest, SecondSwitchDuringTheScreenManagerWaitEndsItWithoutTheWarning) {
    ResMgr::Instance().ChageScene(13).Forget();
    StepSeconds(5.0);
    EXPECT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::Loading);
    ResMgr::Instance().ChageScene(1).Forget();
    ASSERT_TRUE(StepUntilSettled());
    // Together with the earlier 5 s this passes the 20 s limit of the first wait, so a wait that
    // survived the second switch would have logged its warning by now.
    StepSeconds(20.0);
    EXPECT_FALSE(logs().Contains(eng::LogType::Warning, "UIMgr not ready before timeout"));
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(SwitchTest, TemplateThatThrowsFailsTheSwitchAndReturnsToTheMainCity) {
    room().MaxPlayerNum = 6;
    Seat(1, 1003001);
    std::vector<int> switches;
    // The game logic asks for scenes through this hook. Recording the ids here shows both the
    // switch for the combat mode and the one that follows its failure.
    GamePlayState::startSceneSwitch = [&](int sceneId) {
        switches.push_back(sceneId);
        ResMgr::Instance().ChageScene(sceneId).Forget();
    };
    auto& logic = GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    logic.MGamePlayMgr()->ChangeGamePlayState(GamePlayStateType::Combat);
    // The second entry appears only when the failed combat switch has sent the game back to the
    // main city, so the loop waits for that request.
    for (int i = 0; i < 600 && switches.size() < 2; ++i)
        Step();
    ASSERT_EQ(switches, (std::vector<int>{2, 1}));
    EXPECT_TRUE(HasError(logs(), "[ResMgr] ChageScene failed sceneId=2: "));
    EXPECT_TRUE(HasError(logs(), "broken part"));
    EXPECT_EQ(logic.MGamePlayMgr()->CurState(), GamePlayStateType::MainCity);
    ASSERT_TRUE(StepUntilSettled());
    // The list is compared again after settling to show that the recovery asks for the main city
    // once and does not repeat.
    EXPECT_EQ(switches, (std::vector<int>{2, 1}));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "ChageScene failed"), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    EXPECT_EQ(world().ActiveScene().Name(), "Scene_MainCity");
    EXPECT_FALSE(package->IsLoaded("Role1003"));
}

TEST_F(SwitchTest, FailedSwitchWithoutAModeChangeStillHidesTheLoadingScreen) {
    room().MaxPlayerNum = 6;
    Seat(1, 1003001);
    // ChageScene is called directly, without a change of game mode, so hiding the loading screen
    // cannot rely on a following main city switch.
    ResMgr::Instance().ChageScene(2).Forget();
    for (int i = 0; i < 600 && !logs().Contains(eng::LogType::Error, "ChageScene failed"); ++i)
        Step();
    Step(5);
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(ResMgr::Instance().State(), ResMgr::MgrState::Finished);
    // The cancellation source stays in place after a failure but is already cancelled; the next
    // ChageScene has to cope with finding it there.
    ASSERT_TRUE(ResMgr::Instance().cts.has_value());
    EXPECT_TRUE(ResMgr::Instance().cts->IsCancellationRequested());
    EXPECT_TRUE(opened.empty());

    // The next switch starts normally.
    ResMgr::Instance().ChageScene(1).Forget();
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
}

}  // namespace
}  // namespace resmgr_test
