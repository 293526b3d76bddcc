/*
 * Checks the reader that turns scenario JSON into the answers the simulated SDKs give. One test
 * parses a broad document and compares the resulting structure, another feeds it malformed ones
 * and examines the error text, and the last covers finding scenarios by name or by path. The
 * reader is strict: a misspelt key or wrong value raises a ScenarioError that names the source and
 * the place in the document.
 */
#include "ChannelSdks/Sim/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/device.h"

using ChannelSdks::Sim::AnswerKind;
using ChannelSdks::Sim::LoadScenario;
using ChannelSdks::Sim::ParseScenario;
using ChannelSdks::Sim::ScenarioError;

TEST(Scenario, ReadsAnswersShowsGiftsAndThrowsAsWritten) {
    // The document mixes the accepted forms on purpose: a single answer object or a list of them,
    // a show given as steps or as the bare word "never", and chained answers through "then".
    const auto s = ParseScenario(R"({
        "login": [{"answer": "fail", "code": 2001, "message": "busy", "afterFrames": 3,
                   "then": {"answer": "succeed", "userId": "u7", "thread": "worker"}},
                  {"answer": "succeed", "userId": null}],
        "adStart": {"answer": "never"},
        "rewardLoad": {"answer": "succeed", "afterSeconds": 20},
        "rewardShow": [{"steps": [{"callback": "OnRewardArrived", "at": 1, "valid": false, "type": 2}],
                        "playAgain": [{"callback": "OnAdClose", "at": 0.5}]}, "never"],
        "gift": {"accepted": {"A": "G"}, "refused": {"B": {"code": 7, "message": "m"}},
                 "default": {"answer": "never"}, "thread": "worker", "afterSeconds": 1.5},
        "attribution": {"status": 500, "conversionData": "{}"},
        "throws": ["analytics.Start", "crash.Init"]
    })",
                                 "t.json");
    ASSERT_EQ(s.login.answers.size(), 2u);
    const auto& first = s.login.answers[0];
    EXPECT_EQ(first.kind, AnswerKind::Fail);
    EXPECT_EQ(first.code, 2001);
    EXPECT_EQ(first.message, "busy");
    EXPECT_EQ(first.afterFrames, 3);
    // A chained answer hangs off the first as a pointer. The fatal check protects the dereferences
    // below.
    ASSERT_NE(first.then, nullptr);
    EXPECT_EQ(first.then->kind, AnswerKind::Succeed);
    EXPECT_EQ(first.then->userId, "u7");
    EXPECT_TRUE(first.then->worker);
    // An explicit null means a login success without a user. It differs from leaving the key out,
    // which makes the simulation report its default user.
    EXPECT_FALSE(s.login.answers[1].userId.has_value());
    // The last answer repeats for later calls.
    EXPECT_FALSE(s.login.At(5).userId.has_value());
    // A single object is read as a list of one, so At(0) works for both forms.
    EXPECT_EQ(s.adStart.At(0).kind, AnswerKind::Never);
    EXPECT_DOUBLE_EQ(s.rewardLoad.At(0).afterSeconds, 20.0);
    ASSERT_EQ(s.rewardShow.size(), 2u);
    EXPECT_FALSE(s.rewardShow[0].steps[0].valid);
    EXPECT_EQ(s.rewardShow[0].steps[0].type, 2);
    EXPECT_EQ(s.rewardShow[0].playAgain.size(), 1u);
    // Index 9 is past the two scripted shows, so the last one, "never", answers.
    EXPECT_TRUE(s.RewardShowAt(9).never);
    EXPECT_EQ(s.gift.accepted.at("A"), "G");
    // A refusal is stored as a pair of code and message.
    EXPECT_EQ(s.gift.refused.at("B").first, 7);
    EXPECT_EQ(s.gift.defaultAnswer.kind, AnswerKind::Never);
    EXPECT_TRUE(s.gift.worker);
    EXPECT_EQ(s.attribution.status, 500);
    EXPECT_EQ(s.throws.count("analytics.Start"), 1u);
}

TEST(Scenario, RefusesBadDocumentsNamingFileAndKey) {
    // The second field is a fragment the error text must contain, usually the path to the bad key.
    // List elements appear with their index, as in rewardShow.steps[0].at, and nested answers with
    // their full path, as in login.then.code.
    struct Case {
        const char* json;
        const char* key;
    };
    const Case cases[] = {
        {R"({"logn": {"answer": "succeed"}})", "logn: unknown key"},
        {R"({"login": {"answer": "succeed", "delay": 1}})", "login.delay: unknown key"},
        {R"({"login": {"answer": "fail", "message": "m"}})", "login.code: missing value"},
        {R"({"login": {"answer": "fail", "code": 3}})", "login.message: missing value"},
        {R"({"login": {"answer": "maybe"}})", "login.answer"},
        {R"({"login": {"afterFrames": 1}})", "login.answer: missing value"},
        {R"({"adStart": {"answer": "succeed", "afterFrames": "2"}})", "adStart.afterFrames"},
        {R"({"adStart": {"answer": "succeed", "afterFrames": -1}})", "adStart.afterFrames"},
        {R"({"adStart": {"answer": "succeed", "thread": "gpu"}})", "adStart.thread"},
        {R"({"adStart": {"answer": "succeed", "userId": "x"}})", "adStart.userId"},
        {R"({"adStart": []})", "adStart: needs at least one answer"},
        {R"({"rewardShow": {"steps": [{"callback": "OnExplode", "at": 0}]}})",
         "rewardShow.steps[0].callback"},
        {R"({"rewardShow": {"steps": [{"callback": "OnAdShow"}]}})", "rewardShow.steps[0].at"},
        {R"({"fullScreenShow": {"steps": [], "playAgain": []}})", "fullScreenShow.playAgain"},
        {R"({"gift": {"refused": {"X": {"code": 1}}}})", "gift.refused.X.message"},
        {R"({"gift": {"default": {"answer": "succeed"}}})", "gift.default.answer"},
        {R"({"throws": ["analytics.Explode"]})", "throws[0]"},
        {R"({"login": {"answer": "succeed", "then": {"answer": "fail"}}})", "login.then.code"},
        {R"([1, 2])", "(root): must be an object"},
        {R"({"login": )", "not valid JSON"},
    };
    // The exception is caught by hand because the message has to be examined as well as the type.
    for (const Case& c : cases) {
        try {
            ParseScenario(c.json, "bad.json");
            // Reached only when the parser accepted the document. The test then goes on, so one
            // run reports all wrongly accepted cases.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ScenarioError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("bad.json"), std::string::npos) << text;
            EXPECT_NE(text.find(c.key), std::string::npos) << c.json << " -> " << text;
        }
    }
}

TEST(Scenario, NamesAreLookedUpInTheInstalledFolderAndPathsAreRead) {
    // The build installs the scenarios beside every executable, the tests' too.
    EXPECT_EQ(ChannelSdks::Sim::ScenarioFolder(),
              std::filesystem::path(eng::DeviceServices::InstalledDataPath()) / "sdk/scenarios");
    // A bare name is resolved within the scenario folder and needs no extension.
    EXPECT_EQ(LoadScenario("login-quit").login.At(0).code, 2003);
    try {
        LoadScenario("no-such-scenario");
        ADD_FAILURE();
    } catch (const ScenarioError& e) {
        // The whole message is compared, so rewording it or dropping the folder breaks this check.
        EXPECT_EQ(std::string(e.what()), "sdk-scenario: no scenario \"no-such-scenario\" in " +
                                             ChannelSdks::Sim::ScenarioFolder().string());
    }
    // A name never leaves the scenario folder.
    EXPECT_THROW(LoadScenario("..\\default"), ScenarioError);

    const auto file = std::filesystem::temp_directory_path() / "ferrowick-scenario-test.json";
    {
        // The inner block destroys the stream at its end, which flushes and closes the file before
        // it is read back.
        std::ofstream out(file);
        out << R"({"auxInit": {"answer": "fail", "code": 9, "message": "x"}})";
    }
    // A full path is read as it stands, outside the scenario folder.
    const auto s = LoadScenario(file.string());
    EXPECT_EQ(s.auxInit.At(0).code, 9);
    // The scenario takes its name from the file name without folder or extension.
    EXPECT_EQ(s.name, "ferrowick-scenario-test");
    std::filesystem::remove(file);
    try {
        // For a missing file given by path, the error has to repeat that path so that the user can
        // see what was tried.
        LoadScenario("/nonexistent/folder/x.json");
        ADD_FAILURE();
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/x.json"), std::string::npos);
    }
}
