/*
 * Drives the analytics and crash-reporting bridge against simulated SDK services that record each
 * call, and checks both those records and the engine log. Consent comes first: after it,
 * initialisation brings up analytics and then the crash module, and events or crash reports go out
 * once their module is ready. Engine errors and unhandled exceptions also reach the crash service
 * through the bridge, after a repeat check and a length cut. The bridge keeps its state in static
 * members, so tests that run several cases in one body reset it between them.
 */
#include "Hotfix/OstrelAnalyticsBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "ChannelSdks/Sim/Scenario.h"
#include "ChannelSdks/UnhandledErrors.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

using Bridge = Marrowfen::Quillory::OstrelAnalyticsBridge;
using ChannelSdks::OrderedMap;
using ChannelSdks::Sim::ParseScenario;

namespace {

class BridgeTest : public platform_test::PlatformTest {
public:
    // Writes the stored flag directly and bypasses GrantPrivacyConsent, so nothing is submitted or
    // initialised yet. Tests that use it call Init themselves.
    void Consent() { engine().Prefs().SetInt(Bridge::PrivacyConsentKey, 1); }
    // Gives the text of the crash reports that reached the simulated service, in call order.
    // Reports dropped by the bridge do not appear here.
    std::vector<std::string> CrashLogs() {
        std::vector<std::string> out;
        for (const auto& c : sim->CallsOf("crash", "GenerateCustomLog"))
            out.push_back(c.Arg("message"));
        return out;
    }
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one for each code
// point. A Chinese character of three bytes therefore counts as 1.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

TEST_F(BridgeTest, EventIdsAreMappedForTheAnalyticsSdk) {
    // A leading "qy_" is removed, and a name that then starts with a digit gets "role_":
    // "qy_1001_get" becomes "1001_get" and then "role_1001_get". The digit rule also applies
    // without the prefix, as "1abc" shows. The prefix match is case-sensitive, and "start_game"
    // additionally gains "daily_".
    const std::pair<const char*, const char*> cases[] = {
        {"qy_start_game", "daily_start_game"},
        {"qy_1001_get", "role_1001_get"},
        {"qy_online_time", "online_time"},
        {"qy_1003_brawl_win", "role_1003_brawl_win"},
        {"1abc", "role_1abc"},
        {"abc", "abc"},
        {"qy_", ""},
        {"QY_x", "QY_x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Bridge::ResolveOstrelEventId(in), out) << in;
}

TEST_F(BridgeTest, AttributesKeepTheFirstTenOrdinaryKeysInOrder) {
    OrderedMap source;
    source.Set("id", "x");
    source.Set("", "empty");
    // The source has 16 entries. "id", "ts", "du" and the empty key are removed and do not use up
    // any of the ten places, so k0 to k9 survive and k10 and k11 fall to the limit.
    for (int i = 0; i < 12; ++i) {
        source.Set("k" + std::to_string(i), std::to_string(i));
        if (i == 3)
            source.Set("ts", "t");
        if (i == 5)
            source.Set("du", "d");
    }
    const OrderedMap out = Bridge::SanitizeAttributes(source);
    ASSERT_EQ(out.Size(), 10u);
    int i = 0;
    for (const auto& [k, v] : out) {
        EXPECT_EQ(k, "k" + std::to_string(i));
        EXPECT_EQ(v, std::to_string(i));
        ++i;
    }
}

TEST_F(BridgeTest, TruncationCountsCodePointsAndNeverSplitsASequence) {
    std::string text;
    // Half the characters take three bytes, so the 3000 code points fill 6000 bytes. A limit of
    // 5120 counted in bytes would cut this text.
    for (int i = 0; i < 3000; ++i)
        text += (i % 2 ? "a" : "漆");
    std::string cut = Bridge::Truncate(text, 5120);
    EXPECT_EQ(cut, text) << "3000 code points stay whole";
    for (int i = 0; i < 3000; ++i)
        text += "喷";
    ASSERT_EQ(CodePoints(text), 6000u);
    cut = Bridge::Truncate(text, 5120);
    EXPECT_EQ(CodePoints(cut), 5120u);
    // The result must be an exact byte prefix of the input. Together with the count above, this
    // shows that the cut falls between two characters.
    EXPECT_EQ(cut, text.substr(0, cut.size()));
    EXPECT_EQ(Bridge::Truncate("漆喷", 1), "漆");
    EXPECT_EQ(Bridge::Truncate("", 3), "");
}

TEST_F(BridgeTest, RepeatedCrashReportsAreDroppedWithinThreeSecondsOfRealTime) {
    // Steps of 1/8 s add up exactly.
    auto options = DefaultOptions();
    options.fixedFrameDelta = 0.125;
    Rebuild(options);
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::string>> reports;  // seconds after the first, text
        std::vector<bool> sent;
    };
    // A report is dropped when it matches the last accepted one less than 3 s later. In the 2 s
    // series the report at 2 is dropped without renewing the time, so the one at 4 is 4 s after
    // the accepted one and passes; then 6 is dropped and 8 passes. A different text replaces the
    // remembered one, which lets "a" through again after "b". Texts that agree in their first 256
    // characters count as equal.
    const Case cases[] = {
        {"2.875 s apart", {{0, "a"}, {2.875, "a"}}, {true, false}},
        {"3 s apart", {{0, "a"}, {3.0, "a"}}, {true, true}},
        {"another in between", {{0, "a"}, {1, "b"}, {2, "a"}}, {true, true, true}},
        {"every 2 s",
         {{0, "a"}, {2, "a"}, {4, "a"}, {6, "a"}, {8, "a"}},
         {true, false, true, false, true}},
        {"same first 256",
         {{0, std::string(256, 'x') + "1"}, {1, std::string(256, 'x') + "2"}},
         {true, false}},
    };
    for (const Case& c : cases) {
        Bridge::ResetStateForTests();
        StepSeconds(10.0);
        const double start = Now();
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            // The small tolerance keeps a rounding difference from adding a whole extra frame,
            // which would matter at the 3 s limit.
            while (Now() - start < c.reports[i].first - 1e-9)
                Step();
            EXPECT_EQ(Bridge::ShouldReportCrash(c.reports[i].second), c.sent[i])
                << c.name << " #" << i;
        }
    }
}

TEST_F(BridgeTest, ConsentGrantedTwiceIsStoredAndSubmittedOnceAndInitialisesOnce) {
    Install();
    EXPECT_FALSE(Bridge::HasPrivacyConsent());
    Bridge::GrantPrivacyConsent(true);
    Bridge::GrantPrivacyConsent(true);
    EXPECT_TRUE(Bridge::HasPrivacyConsent());
    EXPECT_EQ(engine().Prefs().GetInt(Bridge::PrivacyConsentKey), 1);
    // The second grant finds consent already given, so each of these calls, including both
    // initialisations, is recorded once.
    EXPECT_EQ(sim->CallsOf("analytics", "SubmitPolicyGrantResult").size(), 1u);
    EXPECT_EQ(sim->CallsOf("analytics", "PreInit").size(), 1u);
    EXPECT_EQ(sim->CallsOf("analytics", "Start").size(), 1u);
    EXPECT_EQ(sim->CallsOf("crash", "Init").size(), 1u);
    EXPECT_TRUE(Bridge::IsAnalyticsReady());
    EXPECT_TRUE(Bridge::IsApmInitialized());
    EXPECT_EQ(CountLogs("[Ostrel] 统计正式初始化完成"), 1);
    EXPECT_EQ(CountLogs("[Ostrel] 崩溃收集已就绪"), 1);
    const auto version = sim->CallsOf("crash", "SetAppVersion");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].Arg("appVersion"), engine().Device().AppVersion());
    EXPECT_EQ(version[0].Arg("extra"), "");
    EXPECT_EQ(sim->CallsOf("analytics", "PreInit")[0].Arg("channel"), "jovr");
}

TEST_F(BridgeTest, WithoutConsentOrAppKeyNothingStarts) {
    Install();
    Bridge::Init(false);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[Ostrel] 用户未同意隐私政策，跳过正式初始化"), 1);
    EXPECT_TRUE(sim->Calls().empty());
    // With consent stored, the next Init gets past the first check and reaches the one for the app
    // key. The call list is still empty after it, so the key is checked before any SDK call is
    // made.
    Consent();
    ChannelSdks::MutableSdkSettings().analyticsAppKey = "";
    Bridge::Init(false);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[Ostrel] 未配置 AppKey，跳过初始化"), 1);
    EXPECT_FALSE(Bridge::IsAnalyticsReady());
    EXPECT_TRUE(sim->Calls().empty());
    // An event sent before analytics is ready is dropped with a warning that names the original
    // id, not the mapped one.
    Bridge::LogEvent("qy_online_time", nullptr);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[Ostrel] 统计未初始化，事件未上报: qy_online_time"),
              1);
}

TEST_F(BridgeTest, EventsGoOutWithOrWithoutAttributes) {
    Install();
    Consent();
    Bridge::Init(false);
    Bridge::LogEvent("qy_online_time", nullptr);
    // "id" is removed by the same filter as in SanitizeAttributes, while "user_id" passes. An
    // event with attributes goes out through OnEventObject and one without through OnEvent, so
    // each list holds a single call.
    OrderedMap params{{"user_id", "u"}, {"id", "dropped"}};
    Bridge::LogEvent("qy_1001_get", &params);
    const auto plain = sim->CallsOf("analytics", "OnEvent");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].Arg("eventId"), "online_time");
    const auto withMap = sim->CallsOf("analytics", "OnEventObject");
    ASSERT_EQ(withMap.size(), 1u);
    EXPECT_EQ(withMap[0].args,
              (ChannelSdks::Sim::SimService::Args{
                  {"activity", "main-activity"}, {"eventId", "role_1001_get"}, {"user_id", "u"}}));
    EXPECT_EQ(CountLogs("[Ostrel] 事件已上报: role_1001_get (源: qy_1001_get)"), 1);
}

TEST_F(BridgeTest, WarningsAreNeverReportedButErrorsAndExceptionsAre) {
    Install();
    Consent();
    Bridge::Init(false);
    eng::LogWarning("just a warning");
    eng::LogError("broken thing");
    eng::LogException(std::string_view("thrown thing"));
    eng::LogInfo("info");
    const auto reports = CrashLogs();
    ASSERT_EQ(reports.size(), 2u);
    // Only the beginning is compared, because a stack may follow the message.
    EXPECT_EQ(reports[0].rfind("broken thing", 0), 0u);
    EXPECT_EQ(reports[1].rfind("thrown thing", 0), 0u);
    EXPECT_EQ(sim->CallsOf("crash", "GenerateCustomLog")[0].Arg("type"),
              ChannelSdks::CurrentSdkSettings().engineCrashType);
    // Straight from the hook: the stack follows a line break.
    Bridge::OnEngineLogMessageReceived("direct", "frame1", eng::LogType::Assert);
    EXPECT_EQ(CrashLogs().back(), "direct\nframe1");
    // The count stays at 3: two reports from the log calls and one from the direct hook call. The
    // warning is filtered by its type even when the hook is called directly.
    Bridge::OnEngineLogMessageReceived("w", "", eng::LogType::Warning);
    EXPECT_EQ(CrashLogs().size(), 3u);
}

TEST_F(BridgeTest, ReportsBeforeTheCrashModuleIsUpAreDroppedButStillCounted) {
    Install();
    // The crash module is not up yet, so nothing is sent, but the repeat check has already stored
    // the text. The same report right after Init is therefore dropped as a repeat, and it goes out
    // only once more than 3 s have passed.
    Bridge::ReportCustomCrash("early", "");
    Consent();
    Bridge::Init(false);
    Bridge::ReportCustomCrash("early", "");
    EXPECT_TRUE(CrashLogs().empty()) << "the first report stored the signature";
    StepSeconds(3.1);
    Bridge::ReportCustomCrash("early", "custom");
    ASSERT_EQ(CrashLogs().size(), 1u);
    EXPECT_EQ(sim->CallsOf("crash", "GenerateCustomLog")[0].Arg("type"), "custom");
}

TEST_F(BridgeTest, ALongReportIsCutToItsFirst5120CodePoints) {
    Install();
    Consent();
    Bridge::Init(false);
    std::string text;
    // One character in three takes three bytes, which gives 6000 code points in 10000 bytes. The
    // expected 5120 is a count of code points, as in Truncate.
    for (int i = 0; i < 6000; ++i)
        text += (i % 3 ? "x" : "错");
    Bridge::ReportCustomCrash(text, "");
    ASSERT_EQ(CrashLogs().size(), 1u);
    EXPECT_EQ(CodePoints(CrashLogs()[0]), 5120u);
}

TEST_F(BridgeTest, ThrowingSdkCallsGiveTheirWarningsAndLeaveTheFlagsAsExpected) {
    struct Case {
        const char* operation;
        const char* log;
        eng::LogType type;
        bool ready;
        bool apm;
    };
    // Each row makes one SDK call throw. A failing Start leaves analytics not ready and also keeps
    // the crash module from coming up, so both flags are false. A failing crash Init leaves
    // analytics ready. The other failures are logged without changing either flag.
    const Case cases[] = {
        {"analytics.SubmitPolicyGrantResult",
         "[Ostrel] submitPolicyGrantResult 失败: ", eng::LogType::Warning, true, true},
        {"analytics.PreInit", "[Ostrel] preInit 失败: ", eng::LogType::Warning, true, true},
        {"analytics.Start", "[Ostrel] 统计初始化失败: ", eng::LogType::Warning, false, false},
        {"crash.Init", "[Ostrel] 崩溃收集初始化失败: ", eng::LogType::Warning, true, false},
        {"crash.AddCustomInfo", "[Ostrel] 设置崩溃自定义字段失败: ", eng::LogType::Warning, true,
         true},
        {"crash.GenerateCustomLog", "[Ostrel] 上报自定义崩溃失败: ", eng::LogType::Warning, true,
         true},
        {"analytics.OnEvent", "[Ostrel] 事件上报失败: online_time (源: qy_online_time), ",
         eng::LogType::Error, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Bridge::ResetStateForTests();
        // Consent stored by the previous row and its log lines are removed, so each row begins
        // with a first grant and finds only its own messages.
        engine().Prefs().DeleteAll();
        logs().messages.clear();
        // Builds a scenario such as {"throws": ["crash.Init"]}, which names the one operation that
        // is to fail.
        Install(ParseScenario(std::string(R"({"throws": [")") + c.operation + "\"]}", "t"));
        EXPECT_NO_THROW(Bridge::GrantPrivacyConsent(false));
        EXPECT_TRUE(Bridge::HasPrivacyConsent()) << "consent is kept whatever failed";
        EXPECT_NO_THROW(Bridge::SetCrashUserId("device"));
        StepSeconds(3.5);
        EXPECT_NO_THROW(Bridge::ReportCustomCrash("report", ""));
        EXPECT_NO_THROW(Bridge::LogEvent("qy_online_time", nullptr));
        EXPECT_EQ(Bridge::IsAnalyticsReady(), c.ready);
        EXPECT_EQ(Bridge::IsApmInitialized(), c.apm);
        EXPECT_GE(CountLogs(c.type, c.log), 1);
        ChannelSdks::ResetSdks();
    }
}

// The repeat check reads the engine's real time while the main thread advances it.
TEST_F(BridgeTest, ErrorsRaisedOffTheMainThreadWhileFramesRunAreEachReported) {
    Install();
    Consent();
    Bridge::Init(false);
    constexpr int kErrors = 40;
    std::atomic<bool> done{false};
    std::thread worker([&done] {
        for (int i = 0; i < kErrors; ++i)
            ChannelSdks::RaiseUnhandledError(
                std::make_exception_ptr(std::runtime_error("worker " + std::to_string(i))));
        done = true;
    });
    // The main thread keeps running frames until the worker has finished, so that real time
    // advances while the worker is reporting.
    while (!done.load())
        Step();
    // Joining first means the worker no longer adds records while the reports are counted.
    worker.join();
    int fromWorker = 0;
    for (const auto& r : CrashLogs())
        fromWorker += r.rfind("std::runtime_error: worker ", 0) == 0;
    EXPECT_EQ(fromWorker, kErrors);
}

TEST_F(BridgeTest, UnhandledErrorsFromTwoThreadsAreBothReported) {
    Install();
    Consent();
    Bridge::Init(false);
    std::thread a([] {
        ChannelSdks::RaiseUnhandledError(std::make_exception_ptr(std::runtime_error("first")));
    });
    std::thread b([] {
        ChannelSdks::RaiseUnhandledError(std::make_exception_ptr(std::logic_error("second")));
    });
    a.join();
    b.join();
    // A null exception pointer is still reported, under a fixed text. It is raised after both
    // joins, so it must be the last report.
    ChannelSdks::RaiseUnhandledError(nullptr);
    const auto reports = CrashLogs();
    ASSERT_EQ(reports.size(), 3u);
    // The two threads may finish in either order, so the reports are counted by content and not by
    // position. Each one starts with the exception type and its message, followed by a line break.
    int first = 0, second = 0;
    for (const auto& r : reports) {
        if (r.rfind("std::runtime_error: first\n", 0) == 0)
            ++first;
        if (r.rfind("std::logic_error: second\n", 0) == 0)
            ++second;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(reports.back(), "Unknown unhandled exception");
}
