/*
 * Plays scripted advert outcomes against the channel and checks what a rewarded or interstitial
 * request answers, how long that takes and what state it leaves. A test installs a scenario first,
 * usually starts the channel, launches a request without waiting for it and then steps frames
 * until its Answer is marked ended. An Answer can end with a value or, after disposal, with an
 * error and no value. The simulator records the calls it receives, which lets tests count loads,
 * shows and releases as well.
 */
#include <gtest/gtest.h>

#include "ChannelSdks/Sim/Scenario.h"
#include "tests/game/ChannelSdks/Codes/JovrTestSupport.h"

using ChannelSdks::Sim::ParseScenario;

namespace {

// The helpers work on the fixture's own channel, jovr. Tests that loop over several scenarios
// create a separate channel for each case, because that one is disposed at the end of the case.
class JovrAdverts : public platform_test::JovrTest {
public:
    // Starts a rewarded show and steps until it ends; the seconds it took.
    double ShowReward(Answer& a, int maxFrames = 6000) {
        const double start = Now();
        RunReward(jovr, a).Forget();
        // Running out of frames is a non-fatal failure, so the time is still returned and the
        // caller's checks go on. To cover a sixty-second timeout, 6000 frames must last at least
        // 10 ms each.
        EXPECT_TRUE(StepUntil([&] { return a.ended; }, maxFrames));
        return Now() - start;
    }
    // The interstitial twin of ShowReward, with the same frame limit and the same non-fatal
    // failure.
    double ShowMidgame(Answer& a, int maxFrames = 6000) {
        const double start = Now();
        RunMidgame(jovr, a).Forget();
        EXPECT_TRUE(StepUntil([&] { return a.ended; }, maxFrames));
        return Now() - start;
    }
    // Includes the preload made at start-up, so a test that has started the channel expects 1
    // before its own request.
    std::size_t Loads(const char* op) { return sim->CallsOf("ads", op).size(); }
};

}  // namespace

TEST_F(JovrAdverts, RewardedScriptsDecideTheAnswer) {
    struct Case {
        const char* name;
        const char* script;
        bool expected;
    };
    // The order of the callbacks decides: a reward at 1 followed by a close at 1.5 answers true,
    // while a close at 0.5 answers false even though a reward arrives at 1. A reward marked
    // invalid does not count, and a playback error ends the request without one.
    const Case cases[] = {
        {"reward then close",
         R"([{"callback": "OnRewardArrived", "at": 1}, {"callback": "OnAdClose", "at": 1.5}])",
         true},
        {"close before reward",
         R"([{"callback": "OnAdClose", "at": 0.5}, {"callback": "OnRewardArrived", "at": 1}])",
         false},
        {"invalid reward",
         R"([{"callback": "OnRewardArrived", "at": 1, "valid": false}, {"callback": "OnAdClose", "at": 2}])",
         false},
        {"playback error", R"([{"callback": "OnVideoError", "at": 0.2}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's script becomes the step list of the rewarded show; the rest of the scenario
        // keeps its defaults.
        Install(ParseScenario(std::string(R"({"rewardShow": {"steps": )") + c.script + "}}", "t"));
        Marrowfen::Quillory::JOVR channel;
        Run run;
        RunInit(channel, run).Forget();
        // Waits for the preloaded advert, so that the request tests the show and not the load.
        ASSERT_TRUE(StepUntil([&] { return channel.rewardAd != nullptr; }, 200));
        Answer a;
        RunReward(channel, a).Forget();
        ASSERT_TRUE(StepUntil([&] { return a.ended; }, 1000));
        EXPECT_EQ(a.value, c.expected);
        // The showing state must be gone once the answer is out, so that nothing of this show is
        // left to get in the way of another request.
        EXPECT_FALSE(channel.mIsShowingRewardAd);
        EXPECT_EQ(channel.mRewardCompletionSource, nullptr);
        // The channel is disposed while its services still exist, then the services go and the
        // engine is rebuilt, so the next case starts from a fresh state.
        channel.Dispose();
        ChannelSdks::ResetSdks();
        Rebuild(DefaultOptions());
    }
}

TEST_F(JovrAdverts, APreloadedAdvertIsShownWithoutALoadAndAClosedOneIsReloadedNextTime) {
    Install();
    StartUp();
    ASSERT_EQ(Loads("LoadRewardVideoAd"), 1u);
    Answer first;
    RunReward(jovr, first).Forget();
    // Still 1 after the request: the advert loaded at start-up was used.
    EXPECT_EQ(Loads("LoadRewardVideoAd"), 1u);
    EXPECT_EQ(sim->CallsOf("ads", "ShowRewardVideoAd").size(), 1u);
    // Registrations in order, all asking for the main thread.
    std::vector<std::string> order;
    // Keeps only operations that begin with Set and mention Reward, which drops the show call
    // itself and the setters for interstitials.
    for (const auto& call : sim->Calls())
        if (call.operation.rfind("Set", 0) == 0 &&
            call.operation.find("Reward") != std::string::npos) {
            order.push_back(call.operation);
            EXPECT_EQ(call.Arg("mainThread"), "true");
        }
    // Compares the whole list, so a missing, extra or reordered registration fails.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "SetRewardAdInteractionListener", "SetAgainRewardAdInteractionListener",
                         "SetRewardDownloadListener", "SetRewardAdEventListener",
                         "SetRewardPlayAgainController"}));
    ASSERT_TRUE(StepUntil([&] { return first.ended; }, 1000));
    EXPECT_EQ(first.value, true);
    // The answer may be out before the show has wound down, so another second is stepped before
    // the advert is expected to be dropped.
    StepSeconds(1.0);
    EXPECT_EQ(jovr.rewardAd, nullptr) << "the closed advert is dropped";
    Answer second;
    RunReward(jovr, second).Forget();
    // Checked without stepping a frame: with no advert at hand, the request asks for a load
    // straight away.
    EXPECT_EQ(Loads("LoadRewardVideoAd"), 2u);
    ASSERT_TRUE(StepUntil([&] { return second.ended; }, 1000));
    EXPECT_EQ(second.value, true);
}

TEST_F(JovrAdverts, ARewardedLoadErrorAnswersFalseAtFifteenSecondsNotEarlier) {
    Install(ParseScenario(R"({"rewardLoad": {"answer": "fail", "code": 3, "message": "no fill"}})",
                          "t"));
    StartUp(false);
    Answer a;
    const double took = ShowReward(a);
    EXPECT_EQ(a.value, false);
    // The load fails early, yet the request waits out its full limit. The lower bound catches an
    // answer cut short by the error, the upper bound one that overruns.
    EXPECT_GE(took, 15.0);
    EXPECT_LT(took, 15.1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Reward ad load timeout"), 1);
    // At least one, because the preload at start-up and the request's own load may each report the
    // error.
    EXPECT_GE(CountLogs(eng::LogType::Error, "[JOVR] OnError(3, no fill) on main thread: True"), 1);
}

TEST_F(JovrAdverts, ALoadThatNeverAnswersOrAnswersTooLateGivesUpAtFifteenSeconds) {
    // One load stays silent and the other succeeds at 20 seconds, past the limit of 15, so both
    // must answer false at the same moment.
    for (const char* load :
         {R"({"answer": "never"})", R"({"answer": "succeed", "afterSeconds": 20})"}) {
        SCOPED_TRACE(load);
        Install(ParseScenario(std::string(R"({"rewardLoad": )") + load + "}", "t"));
        Marrowfen::Quillory::JOVR channel;
        Run run;
        RunInit(channel, run).Forget();
        // Waits for the start-up to finish and not for an advert, since neither scenario has one
        // ready before the request.
        ASSERT_TRUE(StepUntil([&] { return run.done; }, 200));
        Answer a;
        const double start = Now();
        RunReward(channel, a).Forget();
        ASSERT_TRUE(StepUntil([&] { return a.ended; }, 2000));
        EXPECT_EQ(a.value, false);
        EXPECT_NEAR(Now() - start, 15.0, 0.1);
        channel.Dispose();
        ChannelSdks::ResetSdks();
        Rebuild(DefaultOptions());
    }
}

TEST_F(JovrAdverts, ARewardedShowWithoutAResultAnswersFalseAfterSixtyScaledSeconds) {
    Install(ParseScenario(R"({"rewardShow": "never"})", "t"));
    StartUp();
    Answer a;
    const double took = ShowReward(a);
    EXPECT_EQ(a.value, false);
    EXPECT_NEAR(took, 60.0, 0.1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Reward ad show timeout"), 1);
    // The source is cleared at the timeout, which is what leaves the late completion below with
    // nothing to act on.
    EXPECT_EQ(jovr.mRewardCompletionSource, nullptr);
    // A late result finds nothing to complete.
    jovr.CompleteRewardAd(true);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

TEST_F(JovrAdverts, ASecondRewardedRequestWhileOneRunsAnswersFalseAtOnce) {
    Install();
    StartUp();
    Answer first, second;
    RunReward(jovr, first).Forget();
    // No frame runs between the two requests, so the second is refused during its own call. The
    // first keeps running and still gets its reward.
    RunReward(jovr, second).Forget();
    EXPECT_TRUE(second.ended);
    EXPECT_EQ(second.value, false);
    EXPECT_EQ(CountLogs(eng::LogType::Warning,
                        "[JOVR] Reward ad already showing, skip duplicate request"),
              1);
    ASSERT_TRUE(StepUntil([&] { return first.ended; }, 1000));
    EXPECT_EQ(first.value, true);
}

TEST_F(JovrAdverts, ARewardedRequestBeforeTheLoginGivesUpAfterFifteenSeconds) {
    // The channel is not started here, and the login never answers, so the request itself has to
    // wait for the login and give up at its limit.
    Install(ParseScenario(R"({"login": {"answer": "never"}})", "t"));
    Answer a;
    const double took = ShowReward(a);
    EXPECT_EQ(a.value, false);
    EXPECT_NEAR(took, 15.0, 0.1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Store login not ready, skip reward ad"), 1);
}

TEST_F(JovrAdverts, AWatchedInterstitialAnswersTrueIsReleasedAndReloadedAtOnce) {
    Install();
    StartUp();
    Answer a;
    RunMidgame(jovr, a).Forget();
    EXPECT_EQ(Loads("LoadFullScreenVideoAd"), 1u) << "the preloaded one is shown";
    ASSERT_TRUE(StepUntil([&] { return a.ended; }, 1000));
    EXPECT_EQ(a.value, true);
    // The release and the next load follow the answer, possibly some frames later, so the second
    // load is waited for. After it, exactly one release must have been recorded.
    ASSERT_TRUE(StepUntil([&] { return Loads("LoadFullScreenVideoAd") == 2u; }, 100));
    EXPECT_EQ(sim->CallsOf("ads", "ReleaseFullScreenVideoAd").size(), 1u);
    EXPECT_FALSE(jovr.mIsShowingMidgameAd.load());
    ASSERT_TRUE(StepUntil([&] { return jovr.fullScreenVideoAd != nullptr; }, 100));
}

TEST_F(JovrAdverts, InterstitialScriptsDecideTheAnswer) {
    struct Case {
        const char* name;
        const char* script;
    };
    // In the second case the close at 0.5 settles the answer, and the completion at 1 comes too
    // late to turn it into true.
    const Case cases[] = {
        {"skipped",
         R"([{"callback": "OnSkippedVideo", "at": 0.5}, {"callback": "OnAdClose", "at": 1}])"},
        {"closed early",
         R"([{"callback": "OnAdClose", "at": 0.5}, {"callback": "OnVideoComplete", "at": 1}])"},
        {"playback error", R"([{"callback": "OnVideoError", "at": 0.5}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install(
            ParseScenario(std::string(R"({"fullScreenShow": {"steps": )") + c.script + "}}", "t"));
        Marrowfen::Quillory::JOVR channel;
        Run run;
        RunInit(channel, run).Forget();
        ASSERT_TRUE(StepUntil([&] { return channel.fullScreenVideoAd != nullptr; }, 200));
        Answer a;
        RunMidgame(channel, a).Forget();
        ASSERT_TRUE(StepUntil([&] { return a.ended; }, 1000));
        EXPECT_EQ(a.value, false);
        channel.Dispose();
        ChannelSdks::ResetSdks();
        Rebuild(DefaultOptions());
    }
}

TEST_F(JovrAdverts, AnInterstitialLoadErrorAnswersFalseAtOnce) {
    Install(ParseScenario(
        R"({"fullScreenLoad": {"answer": "fail", "code": 8, "message": "nofill"}})", "t"));
    StartUp(false);
    // Lets the preload fail first, so the request meets a channel that already knows of a failed
    // load.
    ASSERT_TRUE(StepUntil([&] { return jovr.mFullScreenAdLoadFailed.load(); }, 100));
    Answer a;
    // The request loads again and fails again a few frames later.
    const double took = ShowMidgame(a);
    EXPECT_EQ(a.value, false);
    // A failed interstitial load ends the request within 0.2 seconds, whereas a failed rewarded
    // load waits out its fifteen.
    EXPECT_LT(took, 0.2);
    EXPECT_EQ(CountLogs("--加载插屏广告---"), 1);
    EXPECT_GE(CountLogs(eng::LogType::Warning, "[JOVR] Interstitial load failed or timeout"), 1);
    EXPECT_GE(CountLogs(eng::LogType::Error, "OnFullScreenError: nofill  on main thread: True"), 1);
}

TEST_F(JovrAdverts, AnInterstitialWithoutAResultTimesOutAndItsLateResultIsDropped) {
    // The completion is set at 70 seconds, past the limit of 60. The answer is out at 60, and the
    // eleven seconds stepped afterwards reach 71, so the late callback does fire within the test.
    Install(ParseScenario(
        R"({"fullScreenShow": {"steps": [{"callback": "OnVideoComplete", "at": 70}]}})", "t"));
    StartUp();
    Answer a;
    const double took = ShowMidgame(a);
    EXPECT_EQ(a.value, false);
    EXPECT_NEAR(took, 60.0, 0.1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Interstitial show timeout"), 1);
    EXPECT_FALSE(jovr.mIsShowingMidgameAd.load());
    EXPECT_EQ(jovr.mMidgameCompletionSource, nullptr);
    // The old advert's completion arrives later and reaches no one.
    StepSeconds(11.0);
    // The log entry proves that the callback arrived; the unchanged value proves that it was
    // ignored.
    EXPECT_EQ(CountLogs("OnFullScreenVideoComplete"), 1);
    EXPECT_EQ(a.value, false);
}

TEST_F(JovrAdverts, TwoInterstitialRequestsInOneFrameAnswerTheSecondFalse) {
    Install();
    StartUp();
    Answer first, second;
    RunMidgame(jovr, first).Forget();
    // The first request must claim the show before it first waits, or this one, made in the same
    // frame, would start a second show.
    RunMidgame(jovr, second).Forget();
    EXPECT_TRUE(second.ended);
    EXPECT_EQ(second.value, false);
    EXPECT_EQ(CountLogs(eng::LogType::Warning,
                        "[JOVR] Interstitial already showing, skip duplicate request"),
              1);
    ASSERT_TRUE(StepUntil([&] { return first.ended; }, 1000));
    EXPECT_EQ(first.value, true);
}

TEST_F(JovrAdverts, WithTheAdNetworkDownAnInterstitialGivesUpAfterFifteenSeconds) {
    // The advert network fails to start, so the request waits for readiness that never comes and
    // gives up at 15 seconds.
    Install(ParseScenario(R"({"adStart": {"answer": "fail", "code": 1, "message": "down"}})", "t"));
    StartUp(false);
    Answer a;
    const double took = ShowMidgame(a);
    EXPECT_EQ(a.value, false);
    EXPECT_NEAR(took, 15.0, 0.1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Brevant not ready, skip interstitial"), 1);
}

TEST_F(JovrAdverts, DisposalMidShowEndsBothShowsByCancellationWithoutAnAnswer) {
    Install(ParseScenario(R"({"rewardShow": "never", "fullScreenShow": "never"})", "t"));
    StartUp();
    Answer reward, midgame;
    RunReward(jovr, reward).Forget();
    RunMidgame(jovr, midgame).Forget();
    // A few frames let both shows get under way, so the disposal hits running requests.
    Step(5);
    jovr.Dispose();
    Step();
    EXPECT_TRUE(reward.ended);
    EXPECT_TRUE(midgame.ended);
    // An empty value differs from false: the caller gets a cancellation error and no verdict on
    // the advert.
    EXPECT_FALSE(reward.value.has_value());
    EXPECT_FALSE(midgame.value.has_value());
    EXPECT_TRUE(IsCancellation(reward.error));
    EXPECT_TRUE(IsCancellation(midgame.error));
    EXPECT_EQ(jovr.rewardAd, nullptr);
    EXPECT_EQ(jovr.fullScreenVideoAd, nullptr);
    EXPECT_EQ(sim->CallsOf("ads", "ReleaseFullScreenVideoAd").size(), 1u);
    // Later shows fail with the disposed error.
    Answer after;
    RunReward(jovr, after).Forget();
    // No frame is stepped before this, so the request must already have failed; rethrowing needs
    // an exception to be stored.
    EXPECT_THROW(std::rethrow_exception(after.error), eng::ObjectDisposedError);
}

TEST_F(JovrAdverts, ThePlayAgainQuestionIsAnsweredWithGoldAndTheCount) {
    // The question comes at 1 second, between the reward and the close, and carries a count of 2,
    // which the answer must return as "2个". The playAgain steps then script the second round.
    Install(ParseScenario(R"({"rewardShow": {"steps": [
        {"callback": "OnRewardArrived", "at": 0.5},
        {"callback": "GetPlayAgainCondition", "at": 1, "count": 2},
        {"callback": "OnAdClose", "at": 3}],
        "playAgain": [{"callback": "OnRewardArrived", "at": 0.5}]}})",
                          "t"));
    StartUp();
    Answer a;
    ShowReward(a);
    EXPECT_EQ(a.value, true);
    // Leaves time for the second round, whose reward arrives half a second in.
    StepSeconds(3.0);
    const auto offers = sim->PlayAgainAnswers();
    // A fatal check, because the lines below index the first offer.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers[0].again);
    EXPECT_EQ(offers[0].rewardName, "金币");
    EXPECT_EQ(offers[0].rewardCount, "2个");
    EXPECT_EQ(CountLogs("Again OnRewardArrived"), 1);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}
