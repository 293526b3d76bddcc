/*
 * Checks how SDK settings are parsed, applied and shown in the help text. Parsing yields a
 * separate set of values, and these reach the running program only once ApplySdkSettings has been
 * called. The applied settings are shared by the whole process, so the tests that change them put
 * the defaults back at their end. The other checks use a default-constructed object or the
 * settings table and leave the shared state alone.
 */
#include "ChannelSdks/SdkSettings.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SdkSettings, CommandLineAndEnvironmentReachTheSettingsInUse) {
    const std::vector<eng::SettingsTable> tables{ChannelSdks::SdkSettingsTable()};
    // Both accepted spellings are covered: name and value joined by an equals sign, and the value
    // as the next argument.
    const std::vector<std::string> args{"--sdk-scenario=login-quit", "--sdk-gift-check-timeout",
                                        "4.5"};
    // The lookup function stands in for the process environment, so variables set on the machine
    // running the test cannot affect the result.
    const auto parsed = eng::ParseCommandLine(tables, args, [](const std::string& name) {
        return name == "FERROWICK_SDK_AD_APP_ID" ? std::optional<std::string>("777") : std::nullopt;
    });
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    ChannelSdks::ApplySdkSettings(parsed.values);
    const auto& s = ChannelSdks::CurrentSdkSettings();
    EXPECT_EQ(s.scenario, "login-quit");
    EXPECT_DOUBLE_EQ(s.giftCheckTimeoutSeconds, 4.5);
    EXPECT_EQ(s.adAppId, "777");
    // A setting given by neither source keeps its default; applying does not clear it.
    EXPECT_EQ(s.storeGameId, ChannelSdks::SdkSettings{}.storeGameId);
    // Without this reset, later tests in the same process would start with these values.
    ChannelSdks::MutableSdkSettings() = {};
}

TEST(SdkSettings, DefaultsHaveTheDocumentedShapes) {
    const ChannelSdks::SdkSettings s;
    // Only the length and character set are checked, so the key can be replaced by another of the
    // same shape.
    EXPECT_EQ(s.attributionDeveloperKey.size(), 22u);
    // The cast matters because isalnum is undefined for negative values other than EOF, and a
    // plain char may be signed.
    for (char c : s.attributionDeveloperKey)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    EXPECT_EQ(s.analyticsAppKey.size(), 24u);
    for (char c : s.analyticsAppKey)
        EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f'));
    EXPECT_EQ(s.scenario, "default");
    EXPECT_DOUBLE_EQ(s.giftCheckTimeoutSeconds, 15.0);
    const auto table = ChannelSdks::SdkSettingsTable();
    const auto help = eng::HelpText(std::vector<eng::SettingsTable>{table}, "ferrowick");
    EXPECT_NE(help.find("sdk-scenario"), std::string::npos);
    // The option names must appear in the help while the key values must not.
    EXPECT_EQ(help.find(s.attributionDeveloperKey), std::string::npos) << "keys are never shown";
    EXPECT_EQ(help.find(s.analyticsAppKey), std::string::npos);
    // Text that is not a number has to stop parsing with an error, not fall back silently to the
    // default timeout.
    const std::vector<std::string> bad{"--sdk-gift-check-timeout", "soon"};
    EXPECT_EQ(eng::ParseCommandLine(std::vector<eng::SettingsTable>{table}, bad).action,
              eng::ParsedCommandLine::Action::Error);
}

TEST(SdkSettings, TheDebugAccessCodeIsASettingThatHelpNeverShows) {
    const ChannelSdks::SdkSettings s;
    EXPECT_EQ(s.debugAccessCode, "63917");
    const auto table = ChannelSdks::SdkSettingsTable();
    const auto help = eng::HelpText(std::vector<eng::SettingsTable>{table}, "ferrowick");
    const auto at = help.find("debug-access-code");
    ASSERT_NE(at, std::string::npos);
    // The search starts at the option's own position, so the phrase that replaces the value must
    // come after the option's name.
    EXPECT_NE(help.find("a built-in code", at), std::string::npos);
    EXPECT_EQ(help.find(s.debugAccessCode), std::string::npos);
    const std::vector<std::string> args{"--debug-access-code", "1111"};
    const auto parsed = eng::ParseCommandLine(std::vector<eng::SettingsTable>{table}, args);
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    ChannelSdks::ApplySdkSettings(parsed.values);
    EXPECT_EQ(ChannelSdks::CurrentSdkSettings().debugAccessCode, "1111");
    ChannelSdks::MutableSdkSettings() = {};
}
