/*
 * Drives AnalyticsAgent against a simulated platform and judges it by the SDK calls recorded in
 * sim and by log lines. A consenting test stores the consent preference, creates the agent and
 * steps one frame, which is when both SDKs start. From then on attribution events go out at once,
 * while product events for analytics wait for the bridge to be ready. Scenarios that make
 * analytics.Start throw keep that bridge unready so the waiting can be timed. StepSeconds moves
 * the timers, whereas the calendar date comes from utcNow, so the two are advanced separately.
 */
#include "Hotfix/AnalyticsAgent.h"

#include <gtest/gtest.h>

#include "ChannelSdks/Sim/Scenario.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "engine/core/object.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

using Marrowfen::Quillory::AnalyticsAgent;
using Bridge = Marrowfen::Quillory::OstrelAnalyticsBridge;
using ChannelSdks::Sim::ParseScenario;

namespace {

class AnalyticsAgentTest : public platform_test::PlatformTest {
public:
    AnalyticsAgentTest() {
        // The source reads utcNow at the time of asking, so a test changes the date just by
        // assigning the field.
        engine().Wall().SetSource([this] { return utcNow; });
    }
    // The source captured this, so it has to be cleared before the fixture's fields are gone.
    ~AnalyticsAgentTest() override { engine().Wall().SetSource(nullptr); }

    AnalyticsAgent& MakeAgent() {
        auto& object = world().CreateObject("Analytics");
        return object.AddComponent<AnalyticsAgent>();
    }
    void Consent() { engine().Prefs().SetInt(Bridge::PrivacyConsentKey, 1); }

    std::vector<std::string> AttributionEvents() {
        std::vector<std::string> out;
        for (const auto& c : sim->CallsOf("attribution", "SendEvent"))
            out.push_back(c.Arg("name"));
        return out;
    }
    std::vector<std::string> AnalyticsEvents() {
        std::vector<std::string> out;
        // Analytics events arrive through two operations, so the whole call list is filtered to
        // keep them in one sequence in the order sent. Their name is stored under eventId, not
        // under name as for attribution.
        for (const auto& c : sim->Calls())
            if (c.sdk == "analytics" &&
                (c.operation == "OnEvent" || c.operation == "OnEventObject"))
                out.push_back(c.Arg("eventId"));
        return out;
    }
    std::size_t Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    // A fixed instant keeps the dates formatted from it independent of the day the tests run.
    eng::DateTime utcNow{2026, 12, 27, 12, 0, 0, 0, eng::DateTimeKind::Utc};
};

}  // namespace

TEST_F(AnalyticsAgentTest, WithoutConsentNothingReachesEitherSdk) {
    Install();
    auto& agent = MakeAgent();
    Step(3);
    agent.TryInitAnalyticsAfterPrivacyConsent();
    agent.LogNewSplashStart();
    agent.LogStartGameEvent("吃鸡", "1001");
    agent.LogNewRoleLevelUp(1001, 2);
    // With consent, 130 seconds would cover the login event and two rounds of the 60-second
    // events, so an empty call list also shows that no timer gets past the missing consent.
    StepSeconds(130.0);
    EXPECT_TRUE(sim->Calls().empty());
    EXPECT_FALSE(agent.QuaylinkInitialized());
    EXPECT_EQ(AnalyticsAgent::Instance, &agent);
}

TEST_F(AnalyticsAgentTest, AfterConsentEachSdkStartsOnceAndTheTimedEventsFollow) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();  // the first frame initialises
    // The first frame has already started both SDKs, so these two calls must change nothing; the
    // counts of 1 below would otherwise grow.
    agent.TryInitAnalyticsAfterPrivacyConsent();
    agent.TryInitAnalyticsAfterPrivacyConsent();
    EXPECT_EQ(sim->CallsOf("attribution", "Init").size(), 1u);
    EXPECT_EQ(sim->CallsOf("attribution", "Start").size(), 1u);
    EXPECT_EQ(sim->CallsOf("attribution", "SetDebug")[0].Arg("enabled"), "false");
    EXPECT_EQ(sim->CallsOf("attribution", "Init")[0].Arg("appId"),
              ChannelSdks::CurrentSdkSettings().attributionAppId);
    EXPECT_EQ(sim->CallsOf("analytics", "Start").size(), 1u);
    const auto userId = sim->CallsOf("crash", "AddCustomInfo");
    ASSERT_EQ(userId.size(), 3u);
    EXPECT_EQ(userId[0].Arg("key"), "user_id");
    EXPECT_EQ(userId[0].Arg("value"), engine().Device().DeviceUniqueIdentifier());

    // The login event follows a short delay instead of the initialising frame: none after 0.05 s
    // of stepping, one by 0.15 s.
    StepSeconds(0.05);
    EXPECT_EQ(Count(AttributionEvents(), "ql_login"), 0u);
    StepSeconds(0.1);
    ASSERT_EQ(Count(AttributionEvents(), "ql_login"), 1u);
    // No attribution event comes before the login, so it is at index 0. Its args[0] is the event
    // name, which puts the parameters at index 1 and up.
    const auto login = sim->CallsOf("attribution", "SendEvent")[0];
    EXPECT_EQ(login.args[1].first, "login_date");
    // Only the length of 23 characters is compared, which fixes the format down to milliseconds
    // without fixing the digits.
    EXPECT_EQ(login.args[1].second.size(), std::string("2026-12-27 12:00:00.000").size());
    EXPECT_EQ(login.args[2].first, "user_id");

    // The steps add up to 59.85 s here, 60.15 s after the next one and 120.15 s after the last, so
    // the counts of 0, 1 and 2 place the events at each full minute. One tick reports to both SDKs
    // under different names.
    StepSeconds(59.7);
    EXPECT_EQ(Count(AttributionEvents(), "hold_on_time"), 0u);
    StepSeconds(0.3);
    EXPECT_EQ(Count(AttributionEvents(), "hold_on_time"), 1u);
    EXPECT_EQ(Count(AnalyticsEvents(), "online_time"), 1u);
    StepSeconds(60.0);
    EXPECT_EQ(Count(AttributionEvents(), "hold_on_time"), 2u);
    EXPECT_EQ(Count(AnalyticsEvents(), "online_time"), 2u);
    EXPECT_EQ(Count(AttributionEvents(), "ql_login"), 1u);
}

TEST_F(AnalyticsAgentTest, TheDailyStartIsSentOncePerLocalDay) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.TryLogNewStartGameOncePerDay();
    // The second call finds today's date already stored under LastQyStartGameDateKey and sends
    // nothing.
    agent.TryLogNewStartGameOncePerDay();
    EXPECT_EQ(Count(AnalyticsEvents(), "daily_start_game"), 1u);
    EXPECT_EQ(Count(AttributionEvents(), "qy_start_game"), 1u);
    // The stored day is taken from local time, Now(), so the daily limit turns over at local
    // midnight and not at UTC midnight.
    EXPECT_EQ(engine().Prefs().GetString(AnalyticsAgent::LastQyStartGameDateKey),
              engine().Wall().Now().Format("yyyy-MM-dd"));
    // Moving the clock by a day makes the stored date differ from today, which is what allows a
    // second send.
    utcNow = utcNow.AddDays(1);
    agent.TryLogNewStartGameOncePerDay();
    EXPECT_EQ(Count(AnalyticsEvents(), "daily_start_game"), 2u);
}

TEST_F(AnalyticsAgentTest, TheDailyStartWaitsForTheBridgeAndGivesUpAfterTwentyChecks) {
    // A throwing start keeps the bridge from becoming ready, so the daily event can only wait.
    Install(ParseScenario(R"({"throws": ["analytics.Start"]})", "t"));
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.TryLogNewStartGameOncePerDay();
    // Twenty checks in about 10 s means one every half second: still silent at 9.9 s, one warning
    // by 10.1 s.
    StepSeconds(9.9);
    EXPECT_EQ(CountLogs("[Ostrel] qy_start_game 等待初始化超时，今日未上报"), 0);
    StepSeconds(0.2);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[Ostrel] qy_start_game 等待初始化超时，今日未上报"),
              1);
    // Giving up stores no date, so the day does not count as reported.
    EXPECT_EQ(engine().Prefs().GetString(AnalyticsAgent::LastQyStartGameDateKey), "");
}

TEST_F(AnalyticsAgentTest, ProductEventsRetryUntilTheBridgeIsReadyAfterAttributionGotThem) {
    Install(ParseScenario(R"({"throws": ["analytics.Start"]})", "t"));
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.LogNewSplashStart();
    // Attribution does not depend on the bridge; only the analytics copy of the event is held back
    // and retried.
    EXPECT_EQ(Count(AttributionEvents(), "qy_splash_start"), 1u) << "sent at once";
    StepSeconds(9.9);
    EXPECT_EQ(CountLogs("[Ostrel] 等待初始化超时，事件未上报: qy_splash_start"), 0);
    StepSeconds(0.2);
    EXPECT_EQ(
        CountLogs(eng::LogType::Warning, "[Ostrel] 等待初始化超时，事件未上报: qy_splash_start"),
        1);
    // After the timeout the analytics copy is dropped, leaving the warning as its only trace.
    EXPECT_TRUE(AnalyticsEvents().empty());
}

TEST_F(AnalyticsAgentTest, AProductEventWaitingForTheBridgeIsSentOnceItIsReady) {
    Install(ParseScenario(R"({"throws": ["analytics.Start"]})", "t"));
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.LogNewBrawlStart();
    // Two seconds is well inside the 10-second waiting limit, so the event is still pending when
    // the SDKs are replaced.
    StepSeconds(2.0);
    // The next start succeeds.
    ChannelSdks::ResetSdks();
    Install();
    // The bridge is started directly, not through the agent, so the event that arrives can only
    // come from the retry already running. The 0.6 s that follow are enough for one more
    // half-second check.
    Bridge::Init(false);
    StepSeconds(0.6);
    EXPECT_EQ(Count(AnalyticsEvents(), "brawl_start"), 1u);
}

TEST_F(AnalyticsAgentTest, RoleEventsOnlyForTheirTrackedRoles) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();
    struct Case {
        std::function<void()> send;
        const char* event;
        bool sent;
    };
    // The set of tracked roles depends on the event: 1002 is refused for get but sent for
    // level_up, so a single role list shared by all events would fail here.
    const Case cases[] = {
        {[&] { agent.LogNewRoleGet(1002); }, "qy_1002_get", false},
        {[&] { agent.LogNewRoleGet(1003); }, "qy_1003_get", true},
        {[&] { agent.LogNewRoleLevelUp(1002, 4); }, "qy_1002_level_up", true},
        {[&] { agent.LogNewRoleLevelUp(1007, 4); }, "qy_1007_level_up", false},
        {[&] { agent.LogNewRoleSplashResult(1006, true); }, "qy_1006_splash_win", true},
        {[&] { agent.LogNewRoleBrawlResult(1001, false); }, "qy_1001_brawl_lose", true},
        {[&] { agent.LogNewRoleBrawlResult(1007, true); }, "qy_1007_brawl_win", false},
    };
    for (const Case& c : cases) {
        c.send();
        // Each case has its own event name, so the count stays at 0 or 1 although the recorded
        // calls pile up over the loop.
        EXPECT_EQ(Count(AttributionEvents(), c.event), c.sent ? 1u : 0u) << c.event;
    }
    const auto levelUp = sim->CallsOf("attribution", "SendEvent");
    // Earlier cases also left events in this list, so the level-up is looked up by name and not by
    // position.
    const auto it = std::find_if(levelUp.begin(), levelUp.end(),
                                 [](const auto& c) { return c.Arg("name") == "qy_1002_level_up"; });
    ASSERT_NE(it, levelUp.end());
    ASSERT_EQ(it->args.size(), 4u);
    // The parameter order is part of the check: name, role_id, user_id, then the event's own level
    // at the end.
    EXPECT_EQ(it->args[1], std::make_pair(std::string("role_id"), std::string("1002")));
    EXPECT_EQ(it->args[2].first, "user_id");
    EXPECT_EQ(it->args[3], std::make_pair(std::string("level"), std::string("4")));
    // Analytics receives the same level-up under a role_ prefix where attribution has qy_.
    EXPECT_EQ(Count(AnalyticsEvents(), "role_1002_level_up"), 1u);
}

TEST_F(AnalyticsAgentTest, ViewingEventsNameTheFirstThreeLookAdRowsInTableOrder) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();
    EXPECT_EQ(AnalyticsAgent::GetNewViewingPlayEventName(10), "") << "no tables yet";
    // The second number of a row is 0 for an advert row. Row 11 is skipped without using up a
    // place, so 10, 12 and 13 become 1, 2 and 3. Row 14 would be the fourth and gets an empty
    // name, as do row 11 and the absent 99.
    SetShop({{10, 0}, {11, 1}, {12, 0}, {13, 0}, {14, 0}});
    const std::pair<int, const char*> cases[] = {{10, "qy_viewing_1_play"},
                                                 {12, "qy_viewing_2_play"},
                                                 {13, "qy_viewing_3_play"},
                                                 {14, ""},
                                                 {11, ""},
                                                 {99, ""}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(AnalyticsAgent::GetNewViewingPlayEventName(id), name) << id;
    // An empty name means nothing is sent, so of these two calls only the one for row 12 is
    // recorded.
    agent.LogNewViewingPlay(14);
    agent.LogNewViewingPlay(12);
    EXPECT_EQ(AttributionEvents(), (std::vector<std::string>{"qy_viewing_2_play"}));
}

TEST_F(AnalyticsAgentTest, StartGameSendsBothNamesWithTheSameParametersInOrder) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.LogStartGameEvent("队对喷", "1001");
    const auto calls = sim->CallsOf("attribution", "SendEvent");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Arg("name"), "start_game");
    // The second name is the plain one with both arguments appended, so the same match is counted
    // in total and per mode and role.
    EXPECT_EQ(calls[1].Arg("name"), "start_game_队对喷_1001");
    for (const auto& c : calls) {
        ASSERT_EQ(c.args.size(), 4u);
        EXPECT_EQ(c.args[1].first, "start_time");
        EXPECT_EQ(c.args[2], std::make_pair(std::string("role_id"), std::string("1001")));
        EXPECT_EQ(c.args[3].first, "user_id");
        EXPECT_EQ(c.args[3].second, engine().Device().DeviceUniqueIdentifier());
    }
    EXPECT_TRUE(AnalyticsEvents().empty()) << "attribution events stay with attribution";
}

TEST_F(AnalyticsAgentTest, AttributionEventNamesAndParameters) {
    Install();
    Consent();
    auto& agent = MakeAgent();
    Step();
    agent.LogTryUse("1003", false);
    agent.LogClickUITimes("商城");
    agent.LogLevelupTimes("1002", "5");
    agent.LogTyophyProg("300");
    agent.LogWinGame("2", "吃鸡", "1001", "95");
    const auto calls = sim->CallsOf("attribution", "SendEvent");
    // Five calls give six events, because LogWinGame sends a general event and one named after
    // mode and role.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].Arg("name"), "try_use_role_1003");
    // The flag travels as text, with false written as F.
    EXPECT_EQ(calls[0].Arg("has_role"), "F");
    EXPECT_EQ(calls[1].Arg("name"), "click_ui_times_商城");
    EXPECT_EQ(calls[1].Arg("ui_name"), "商城");
    EXPECT_EQ(calls[2].Arg("name"), "level_up_times_1002_5");
    EXPECT_EQ(calls[3].Arg("name"), "trophy_prog_300");
    EXPECT_EQ(calls[3].Arg("prog_value"), "300");
    EXPECT_EQ(calls[4].Arg("name"), "game_win");
    EXPECT_EQ(calls[5].Arg("name"), "game_win_吃鸡_1001");
    std::vector<std::string> keys;
    for (const auto& [k, v] : calls[5].args)
        keys.push_back(k);
    // The mode id 2 appears only as a parameter; the event name is built from the mode name and
    // the role.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "mode_id", "mode_name", "role_id", "win_time",
                                              "battle_duration", "user_id"}));
}

TEST_F(AnalyticsAgentTest, ConversionResultsAreLogged) {
    // conversionData is a string that itself holds JSON, hence the escaped quotes; the log line
    // must carry that text unchanged.
    Install(ParseScenario(R"({"attribution": {"conversionData": "{\"campaign\":\"sim\"}"}})", "t"));
    Consent();
    MakeAgent();
    Step(4);
    EXPECT_EQ(CountLogs("归因数据：{\"campaign\":\"sim\"}"), 1);
}
