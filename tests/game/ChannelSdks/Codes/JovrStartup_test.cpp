/*
 * Runs the store channel's start-up coroutine against scripted SDK answers and checks how far it
 * gets. A test installs a scenario first, starts the coroutine without awaiting it, then steps
 * engine frames so that the answers can arrive. The results are read from the run record, the
 * channel's ready flags, the log and the simulation's list of recorded calls. The first test
 * builds its own channel for each case; the others use the one held by the fixture.
 */
#include <gtest/gtest.h>

#include "ChannelSdks/Sim/Scenario.h"
#include "tests/game/ChannelSdks/Codes/JovrTestSupport.h"

using ChannelSdks::Sim::ParseScenario;

namespace {
class JovrStartup : public platform_test::JovrTest {};
}  // namespace

TEST_F(JovrStartup, LoginOutcomesDecideWhetherStartUpGoesOn) {
    // The login text is spliced into a one-key document. A case that neither quits nor reaches the
    // auxiliary SDK is one where start-up is still waiting, as with a success that carries no
    // user.
    struct Case {
        const char* name;
        const char* login;
        bool quits;
        bool reachesAux;
    };
    const Case cases[] = {
        {"2003 quits", R"({"answer": "fail", "code": 2003, "message": "minor"})", true, false},
        {"2005 quits", R"({"answer": "fail", "code": 2005, "message": "limit"})", true, false},
        {"other code then success",
         R"({"answer": "fail", "code": 2001, "message": "x", "then": {"answer": "succeed"}})",
         false, true},
        {"success without a user waits", R"({"answer": "succeed", "userId": null})", false, false},
        {"worker success", R"({"answer": "succeed", "userId": "w1", "thread": "worker"})", false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Marrowfen::Quillory::JOVR channel;
        Install(ParseScenario(std::string(R"({"login": )") + c.login + "}", "t"));
        Run run;
        RunInit(channel, run).Forget();
        // A fixed number of frames is used instead of waiting for completion, because three of the
        // five cases never complete and the test has to show that nothing more happens.
        for (int i = 0; i < 60; ++i) {
            Step();
            // The worker case answers from another thread. Joining after each step keeps its
            // result from depending on thread timing.
            sim->JoinWorkers();
        }
        EXPECT_EQ(engine().IsQuitRequested(), c.quits);
        EXPECT_EQ(sim->CallsOf("aux", "Init").size(), c.reachesAux ? 1u : 0u);
        // A quit or a wait leaves the coroutine suspended: it has neither returned nor thrown, so
        // done stays false and the error stays empty.
        EXPECT_EQ(run.done, c.reachesAux);
        EXPECT_FALSE(run.error);
        if (c.reachesAux) {
            EXPECT_FALSE(channel.UserId().empty());
        }
        // Other failure codes are not logged by the channel.
        EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
        channel.Dispose();
        ChannelSdks::ResetSdks();
        // A fresh engine drops the waits of this case before its channel goes.
        Rebuild(DefaultOptions());
    }
}

TEST_F(JovrStartup, AnAuxiliaryFailureIsLoggedOnceAndTheStartUpWaitsForItsSuccess) {
    // One call gives two reports here: a failure with code 31, then a success 5 frames later.
    // Start-up has to survive the first and finish on the second.
    Install(ParseScenario(R"({"auxInit": {"answer": "fail", "code": 31, "message": "later",
                                          "then": {"answer": "succeed", "afterFrames": 5}}})",
                          "t"));
    Run run;
    RunInit(jovr, run).Forget();
    ASSERT_TRUE(StepUntil([&] { return run.done; }, 100));
    // The total is checked as well as the text below. With both equal to 1, the expected line is
    // the only error logged.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "----JovrV2AuxInitListenerProxy--OnFailed:31--later-"),
              1);
}

TEST_F(JovrStartup, StepOneEndsInTheFrameTheAuxiliarySdkIsSeenReadyWhateverTheAdNetworkDoes) {
    Install(ParseScenario(R"({"adStart": {"answer": "never"}})", "t"));
    Run run;
    RunInit(jovr, run).Forget();
    // StepUntil tests its condition before each step and returns as soon as it holds, so no
    // further frame runs between the flag being set and the check of done.
    ASSERT_TRUE(StepUntil([&] { return jovr.mIsSdkAuxInited.load(); }, 100));
    // The flag is set by a posted answer at the start of a frame; the poll of that frame sees it.
    EXPECT_TRUE(run.done);
    // The start call was made even though its answer never comes, so the finished run did not
    // depend on skipping the ad network.
    EXPECT_EQ(sim->CallsOf("ads", "Start").size(), 1u);
    EXPECT_FALSE(jovr.mIsBrevantReady.load());
}

TEST_F(JovrStartup, AFailedAdNetworkStartLoadsNothing) {
    Install(ParseScenario(R"({"adStart": {"answer": "fail", "code": 1, "message": "down"}})", "t"));
    // Waiting for the preloads would fail inside StartUp, since this scenario never delivers an
    // ad.
    StartUp(false);
    // The extra frames give a late load request time to show up before its absence is checked.
    Step(30);
    EXPECT_FALSE(jovr.mIsBrevantReady.load());
    EXPECT_TRUE(sim->CallsOf("ads", "LoadRewardVideoAd").empty());
    EXPECT_TRUE(sim->CallsOf("ads", "LoadFullScreenVideoAd").empty());
}

TEST_F(JovrStartup, ASuccessfulStartPreloadsOneOfEachWithTheConfiguredValues) {
    Install();
    StartUp();
    EXPECT_TRUE(jovr.mIsBrevantReady.load());
    const auto& settings = ChannelSdks::CurrentSdkSettings();

    const auto login = sim->CallsOf("store", "InitAntiAddictionLogin");
    // The size check is fatal because the next line indexes the first element.
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].Arg("gameId"), settings.storeGameId);

    const auto init = sim->CallsOf("ads", "Init");
    ASSERT_EQ(init.size(), 1u);
    // The arguments are compared as a whole ordered list, so a missing, extra or reordered entry
    // fails as surely as a wrong value.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"appId", settings.adAppId},
        {"appName", "Vantrellis"},
        {"useMediation", "false"},
        {"userSegment.age", "18"},
        {"userSegment.gender", "male"},
        {"userSegment.channel", "channel-placeholder"},
        {"userSegment.subChannel", "sub-channel-placeholder"},
        {"userSegment.userId", "user-id-placeholder"},
        {"userSegment.userValueGroup", "value-group-placeholder"},
        {"userSegment.customInfos", "{customKey: customValue}"},
        {"privacy.canUsePhoneState", "false"},
        {"privacy.canUseLocation", "false"},
        {"privacy.latitude", "39.4"},
        {"privacy.longitude", "115.7"},
        {"privacy.canUseMessages", "true"},
        {"privacy.userPrivacy",
         "{motion_info: 1, bum_limit_personal_cpus: 0, installUninstallListen: 1}"},
        {"privacy.mediation.canUseOaid", "false"},
        {"privacy.mediation.limitPersonalAds", "false"},
        {"privacy.mediation.programmaticRecommend", "false"},
        {"ageGroup", "0"},
        {"paid", "false"},
        {"titleBarTheme", "0"},
        {"keywords", ""},
    };
    EXPECT_EQ(init[0].args, expected);

    const auto reward = sim->CallsOf("ads", "LoadRewardVideoAd");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0].Arg("codeId"), settings.adRewardSlotId);
    // This is the user id the simulation reports for a successful login that names none, so the
    // load carries the id obtained at login.
    EXPECT_EQ(reward[0].Arg("userId"), "sim-user-0001");
    EXPECT_EQ(reward[0].Arg("orientation"), "horizontal");
    EXPECT_EQ(reward[0].Arg("mediaExtra"), "media_extra");
    EXPECT_EQ(reward[0].Arg("mediation.extraObjects"),
              "{extra-key-1: extra-value-1, extra-key-2: extra-value-2}");
    EXPECT_EQ(reward[0].Arg("mediation.scenarioId"), "reward-m-scenarioId");
    EXPECT_EQ(reward[0].Arg("mediation.bidNotify"), "true");
    EXPECT_EQ(reward[0].Arg("mediation.useSurfaceView"), "false");
    EXPECT_EQ(reward[0].Arg("mainThread"), "true");

    const auto full = sim->CallsOf("ads", "LoadFullScreenVideoAd");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].Arg("codeId"), settings.adInterstitialSlotId);
    EXPECT_EQ(full[0].Arg("orientation"), "horizontal");
    EXPECT_EQ(full[0].Arg("mediation.scenarioId"), "ScenarioId");
    EXPECT_EQ(full[0].Arg("mediation.useSurfaceView"), "false");
    EXPECT_EQ(full[0].Arg("mediation.bidNotify"), "true");
    EXPECT_EQ(full[0].Arg("mainThread"), "true");
    // The reward load comes first.
    const auto calls = sim->Calls();
    // Only operations whose name starts with "Load" are kept, which leaves the order of the two
    // loads independent of the other calls around them.
    std::vector<std::string> loads;
    for (const auto& c : calls)
        if (c.operation.rfind("Load", 0) == 0)
            loads.push_back(c.operation);
    EXPECT_EQ(loads, (std::vector<std::string>{"LoadRewardVideoAd", "LoadFullScreenVideoAd"}));
}

TEST_F(JovrStartup, ADisposedChannelFailsAtOnce) {
    Install();
    jovr.Dispose();
    Run run;
    RunInit(jovr, run).Forget();
    // No frame has been stepped yet, so the failure must surface within the call itself and not at
    // a later poll.
    EXPECT_TRUE(run.done);
    EXPECT_THROW(std::rethrow_exception(run.error), eng::ObjectDisposedError);
    EXPECT_TRUE(sim->Calls().empty());
}
