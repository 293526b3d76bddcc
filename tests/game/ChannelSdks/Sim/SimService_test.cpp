/*
 * Exercises the simulated SDK services through the same interfaces the game calls, with probe
 * listeners that record what is reported back. A test installs a scenario, makes a call through
 * Sdks() and steps frames, since answers are delivered later and not inside the call. The tests
 * cover timing, the delivering thread, chained and repeated answers, scripted shows, call
 * recording with masked log output, and scripted exceptions.
 */
#include "ChannelSdks/Sim/SimService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/game/ChannelSdks/PlatformTestSupport.h"

using namespace ChannelSdks;
using namespace ChannelSdks::Sim;

namespace {

// The counters and flags are atomic because a scenario can deliver the answer on a worker thread
// while the test thread reads them.
struct LoginProbe : AntiAddictionLoginListener {
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    std::atomic<int> lastCode{0};
    std::atomic<bool> sawNoUser{false};
    std::atomic<bool> onMain{false};
    // Captured when the probe is constructed, so the probe has to be created on the thread that
    // counts as the main one.
    std::thread::id main = std::this_thread::get_id();
    std::string userId;  // written only on success, read after the counter
    void OnSucceed(const StoreUser* user) override {
        // A success may come without a user. The stored id is then left untouched and the separate
        // flag records the case.
        if (user)
            userId = user->userId;
        else
            sawNoUser = true;
        onMain = std::this_thread::get_id() == main;
        // The counter is raised last. A test that sees the new count can therefore read the user
        // id and thread flag written before it.
        ++successes;
    }
    void OnFailed(int code, const std::string&) override {
        // Stored before the counter is raised, so a reader that sees the failure also sees its
        // code.
        lastCode = code;
        onMain = std::this_thread::get_id() == main;
        ++failures;
    }
};

// Plain fields suffice because the loads in these tests are answered on the main thread.
struct RewardLoadProbe : RewardVideoAdListener {
    int errors = 0;
    int lastCode = 0;
    std::shared_ptr<RewardVideoAd> ad;
    void OnError(int code, const std::string&) override {
        ++errors;
        lastCode = code;
    }
    // Holding the pointer keeps the ad alive after the callback, so a test can show it later.
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> a) override { ad = std::move(a); }
    void OnRewardVideoCached() override {}
    void OnRewardVideoCached(std::shared_ptr<RewardVideoAd>) override {}
};

struct RewardShowProbe : RewardAdInteractionListener {
    std::vector<std::pair<std::string, double>> events;
    // Must be set before the first callback, as calling an empty std::function throws.
    std::function<double()> now;
    void Note(const char* n) { events.emplace_back(n, now()); }
    void OnAdShow() override { Note("OnAdShow"); }
    void OnAdVideoBarClick() override { Note("OnAdVideoBarClick"); }
    void OnAdClose() override { Note("OnAdClose"); }
    void OnVideoComplete() override { Note("OnVideoComplete"); }
    void OnVideoSkip() override { Note("OnVideoSkip"); }
    void OnVideoError() override { Note("OnVideoError"); }
    // Validity goes into the event name so that one string comparison checks both. The type and
    // extra values are not recorded.
    void OnRewardArrived(bool valid, int, const OrderedMap&) override {
        Note(valid ? "OnRewardArrived(valid)" : "OnRewardArrived(invalid)");
    }
};

class SimServiceTest : public platform_test::PlatformTest {};

}  // namespace

TEST_F(SimServiceTest, LoginAnswersOnTheMainThreadAfterItsFrames) {
    Install(ParseScenario(R"({"login": {"answer": "succeed", "userId": "p1", "afterFrames": 3}})",
                          "t"));
    auto probe = std::make_shared<LoginProbe>();
    Sdks().store->InitAntiAddictionLogin("g", 0, probe);
    // With a delay of 3 frames, three steps must not yet bring the answer; it has to come within
    // the next three.
    Step(3);
    EXPECT_EQ(probe->successes, 0);
    ASSERT_TRUE(StepUntil([&] { return probe->successes == 1; }, 3));
    EXPECT_EQ(probe->userId, "p1");
    EXPECT_TRUE(probe->onMain);
}

TEST_F(SimServiceTest, AWorkerAnswerArrivesOnAnotherThread) {
    Install(ParseScenario(R"({"login": {"answer": "fail", "code": 5, "message": "m",
                                        "thread": "worker"}})",
                          "t"));
    auto probe = std::make_shared<LoginProbe>();
    Sdks().store->InitAntiAddictionLogin("g", 0, probe);
    ASSERT_TRUE(StepUntil(
        [&] {
            // Joining before the check means a callback already running has finished by the time
            // the count is read.
            sim->JoinWorkers();
            return probe->failures == 1;
        },
        10));
    EXPECT_EQ(probe->lastCode, 5);
    // The flag is also false initially, so this check relies on the wait above having proved that
    // the callback ran.
    EXPECT_FALSE(probe->onMain);
}

TEST_F(SimServiceTest, ThenChainsFurtherReportsOfOneCall) {
    // A single call leads to three reports in turn: a failure, a success without a user, and a
    // success with the default user. That gives one failure and two successes.
    Install(ParseScenario(R"({"login": {"answer": "fail", "code": 2001, "message": "m",
                                        "then": {"answer": "succeed", "userId": null,
                                                 "then": {"answer": "succeed"}}}})",
                          "t"));
    auto probe = std::make_shared<LoginProbe>();
    Sdks().store->InitAntiAddictionLogin("g", 0, probe);
    ASSERT_TRUE(StepUntil([&] { return probe->successes == 2; }, 20));
    EXPECT_EQ(probe->failures, 1);
    EXPECT_TRUE(probe->sawNoUser);
    EXPECT_EQ(probe->userId, "sim-user-0001");
}

TEST_F(SimServiceTest, NeverMeansNoAnswerAtAll) {
    Install(ParseScenario(R"({"login": {"answer": "never"}})", "t"));
    auto probe = std::make_shared<LoginProbe>();
    Sdks().store->InitAntiAddictionLogin("g", 0, probe);
    // Silence can only be shown by waiting, so many more frames pass than an ordinary answer
    // needs.
    Step(300);
    EXPECT_EQ(probe->successes + probe->failures, 0);
    // The unanswered call still leaves one log line, which tells a scripted silence from a call
    // that was never made.
    EXPECT_EQ(CountLogs("[Sim] store.InitAntiAddictionLogin -> never"), 1);
}

TEST_F(SimServiceTest, AListOfAnswersIsUsedInOrderWithTheLastRepeating) {
    Install(ParseScenario(R"({"rewardLoad": [
        {"answer": "fail", "code": 1, "message": "a"},
        {"answer": "fail", "code": 2, "message": "b"},
        {"answer": "succeed"}]})",
                          "t"));
    auto loader = Sdks().ads->CreateAdLoader();
    std::vector<std::shared_ptr<RewardLoadProbe>> probes;
    // Four loads meet three scripted answers: the first two fail with codes 1 and 2, the third
    // succeeds, and the fourth repeats the third.
    for (int i = 0; i < 4; ++i) {
        probes.push_back(std::make_shared<RewardLoadProbe>());
        loader->LoadRewardVideoAd(AdSlot{}, probes.back(), true);
    }
    Step(5);
    EXPECT_EQ(probes[0]->lastCode, 1);
    EXPECT_EQ(probes[1]->lastCode, 2);
    EXPECT_NE(probes[2]->ad, nullptr);
    EXPECT_NE(probes[3]->ad, nullptr);
    EXPECT_EQ(probes[3]->errors, 0);
}

TEST_F(SimServiceTest, ARealTimeDelayHoldsTheAnswerBack) {
    Install(ParseScenario(R"({"rewardLoad": {"answer": "succeed", "afterSeconds": 2}})", "t"));
    auto probe = std::make_shared<RewardLoadProbe>();
    Sdks().ads->CreateAdLoader()->LoadRewardVideoAd(AdSlot{}, probe, true);
    const double start = Now();
    ASSERT_TRUE(StepUntil([&] { return probe->ad != nullptr; }));
    // The lower bound proves the delay is kept; the upper one allows 0.2 seconds for frame
    // granularity.
    EXPECT_GE(Now() - start, 2.0);
    EXPECT_LT(Now() - start, 2.2);
}

TEST_F(SimServiceTest, ShowScriptCallsBackAtItsTimes) {
    Install(ParseScenario(R"({"rewardShow": {"steps": [
        {"callback": "OnAdShow", "at": 0},
        {"callback": "OnRewardArrived", "at": 1, "valid": false},
        {"callback": "OnAdClose", "at": 1.5}]}})",
                          "t"));
    auto load = std::make_shared<RewardLoadProbe>();
    Sdks().ads->CreateAdLoader()->LoadRewardVideoAd(AdSlot{}, load, true);
    // The ad object exists only after the load has been answered, so the show has to wait for it.
    ASSERT_TRUE(StepUntil([&] { return load->ad != nullptr; }));
    auto show = std::make_shared<RewardShowProbe>();
    show->now = [this] { return Now(); };
    // The listener is attached before the show starts; otherwise the first scripted step, at time
    // 0, could be missed.
    load->ad->SetRewardAdInteractionListener(show, true);
    const double start = Now();
    load->ad->ShowRewardVideoAd();
    EXPECT_TRUE(show->events.empty()) << "a show never calls back inside Show";
    // Two seconds run past the last scripted step at 1.5, so an unexpected fourth event would also
    // be counted.
    StepSeconds(2.0);
    ASSERT_EQ(show->events.size(), 3u);
    EXPECT_EQ(show->events[0].first, "OnAdShow");
    EXPECT_EQ(show->events[1].first, "OnRewardArrived(invalid)");
    // Callbacks land on frame boundaries, so times are compared with a tolerance of 0.05 seconds.
    EXPECT_NEAR(show->events[1].second - start, 1.0, 0.05);
    EXPECT_EQ(show->events[2].first, "OnAdClose");
    EXPECT_NEAR(show->events[2].second - start, 1.5, 0.05);
}

TEST_F(SimServiceTest, CallsAreRecordedInOrderWithTheirArgumentsAndKeysAreMaskedInTheLog) {
    Install();
    Sdks().attribution->Init("SECRETKEY1234567890abc", "org.app", nullptr);
    Sdks().attribution->SendEvent("ev", OrderedMap{{"a", "1"}, {"b", "2"}});
    Sdks().analytics->Events().Start("0123456789abcdef01234567", "jovr");
    const auto calls = sim->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sdk, "attribution");
    EXPECT_EQ(calls[0].operation, "Init");
    // The recorded call keeps the real key for tests to compare; only the log line shows asterisks
    // in its place.
    EXPECT_EQ(calls[0].Arg("developerKey"), "SECRETKEY1234567890abc");
    // The event name comes first, followed by the event's own values in the order they were given.
    EXPECT_EQ(calls[1].args, (SimService::Args{{"name", "ev"}, {"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(calls[2].Arg("appKey"), "0123456789abcdef01234567");
    EXPECT_EQ(sim->CallsOf("analytics", "Start").size(), 1u);
    // No log line may contain even the beginning of the key, so partial masking would fail too.
    EXPECT_EQ(CountLogs("SECRETKEY"), 0);
    EXPECT_EQ(CountLogs("0123456789abcdef01234567"), 0);
    EXPECT_EQ(CountLogs("[Sim] attribution.Init developerKey=***, appId=org.app"), 1);
    EXPECT_EQ(CountLogs("[Sim] analytics.Start appKey=***, channel=jovr"), 1);
    EXPECT_EQ(CountLogs("[Sim] attribution.SendEvent name=ev, a=1, b=2"), 1);
}

TEST_F(SimServiceTest, AScriptedThrowReachesTheCaller) {
    // An exception can be scripted in two ways: by listing the operation under "throws", or by
    // giving "throw" as the answer to a call.
    Install(ParseScenario(R"({"throws": ["crash.Init"], "login": {"answer": "throw"}})", "t"));
    EXPECT_THROW(Sdks().analytics->Crash().Init({}, "k", "c"), std::runtime_error);
    EXPECT_THROW(Sdks().store->InitAntiAddictionLogin("g", 0, std::make_shared<LoginProbe>()),
                 std::runtime_error);
    // The call is still recorded.
    EXPECT_EQ(sim->CallsOf("crash", "Init").size(), 1u);
}
