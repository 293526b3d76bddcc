/*
 * Checks how network settings are built from defaults, command line and environment, and how the
 * signer takes its key from them. Parsed values become a settings object through From, but the
 * signer sees one only after SetCurrent. Both the current settings and the signer are
 * process-wide, so the test that changes them puts them back at its end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/NetworkSettings.h"
#include "NetTestKeys.h"

namespace {

using Quillory::Proto::FastProtobufSecurity;

// The environment is replaced by a list of pairs, so variables on the machine cannot influence a
// test. The lookup holds its own copy of the list, and the first pair with a matching name wins.
eng::ParsedCommandLine Parse(std::vector<std::string> args,
                             std::vector<std::pair<std::string, std::string>> env = {}) {
    const std::vector<eng::SettingsTable> tables = {NetworkSettings::Table()};
    return eng::ParseCommandLine(tables, args, [env](const std::string& name) {
        for (const auto& [k, v] : env) {
            if (k == name) {
                return std::optional<std::string>(v);
            }
        }
        return std::optional<std::string>();
    });
}

TEST(NetworkSettings, DefaultsLeaveKeyAddressAndPasswordUnset) {
    const auto parsed = Parse({});
    // Values are read only after a successful parse; otherwise the test stops and prints the
    // parser's error.
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    const NetworkSettings s = NetworkSettings::From(parsed.values);
    EXPECT_EQ(s.serverUrl, "");
    EXPECT_EQ(s.maxReconnectAttempts, 5);
    EXPECT_FLOAT_EQ(s.initialReconnectDelay, 1.0f);
    EXPECT_FLOAT_EQ(s.maxReconnectDelay, 30.0f);
    EXPECT_FALSE(s.preSharedKey.has_value());
    EXPECT_EQ(s.testUsername, "testuser");
    EXPECT_EQ(s.testPassword, "");
}

TEST(NetworkSettings, CommandLineAndEnvironmentSetTheValues) {
    // Covers both ways of passing a value, joined with an equals sign and as the next argument.
    const auto parsed = Parse({"--net-server-url=wss://example.invalid/game", "--net-test-password",
                               "pw", "--net-max-reconnect-attempts", "3"},
                              {{"FERROWICK_NET_PRE_SHARED_KEY", nettest::kPreSharedKey},
                               {"FERROWICK_NET_TEST_USERNAME", "alice"}});
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    const NetworkSettings s = NetworkSettings::From(parsed.values);
    EXPECT_EQ(s.serverUrl, "wss://example.invalid/game");
    EXPECT_EQ(s.testPassword, "pw");
    EXPECT_EQ(s.maxReconnectAttempts, 3);
    EXPECT_EQ(s.preSharedKey, std::optional<std::string>(nettest::kPreSharedKey));
    EXPECT_EQ(s.testUsername, "alice");

    // Text where a number is expected is an error and does not fall back to the default of 5.
    EXPECT_EQ(Parse({"--net-max-reconnect-attempts", "many"}).action,
              eng::ParsedCommandLine::Action::Error);
}

TEST(NetworkSettings, TheSignerReadsThePreSharedKeyOnFirstUse) {
    // Any key from an earlier test must go first, or the signer would keep it and never look at
    // the settings.
    FastProtobufSecurity::ResetState();
    NetworkSettings settings;
    settings.preSharedKey = nettest::kPreSharedKey;
    NetworkSettings::SetCurrent(settings);
    nettest::PinClockAndNonce(1700000000000, "0123456789abcdef0123456789abcdef");
    Quillory::Proto::LoginReq req;
    req.set_username("testuser");
    req.set_password("secret");
    FastProtobufSecurity::Sign(req, false);
    EXPECT_EQ(req.header().signature(), "dcKtwvQDlqXLH/egnjSmB/M0qXMfuJ9ztTMmnK1Rd7A=");

    // Read once: a later change of the setting does not swap the key under running traffic.
    NetworkSettings::SetCurrent(NetworkSettings{});
    EXPECT_TRUE(FastProtobufSecurity::Verify(req, false));

    FastProtobufSecurity::ResetState();
    // With its state dropped, the signer reads the settings again, finds no key and throws instead
    // of returning false.
    EXPECT_THROW(FastProtobufSecurity::Verify(req, false), Quillory::Proto::InvalidOperationError);
    NetworkSettings::ResetCurrent();
    nettest::ResetSigner();
}

}  // namespace
