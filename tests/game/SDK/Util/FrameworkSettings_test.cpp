/*
 * Runs command-line arguments through the framework's settings table, applies the parsed values
 * and reads them back from the modules that use them. A timeout of 0 is already an error when
 * parsing, but a malformed script key parses and leaves the key empty once applied.
 */
#include "SDK/Util/FrameworkSettings.h"

#include <gtest/gtest.h>

#include "SDK/Util/Util.h"

namespace {

using namespace GameBase;

eng::ParsedCommandLine Parse(std::vector<std::string> args) {
    const eng::SettingsTable tables[] = {FrameworkSettingsTable()};
    // The lookup finds nothing for any name, so values come from the arguments or the table's
    // defaults.
    return eng::ParseCommandLine(tables, args,
                                 [](const std::string&) { return std::optional<std::string>(); });
}

TEST(FrameworkSettings, DefaultsAreFiveSecondsAndNoScriptKey) {
    auto parsed = Parse({});
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    ApplyFrameworkSettings(parsed.values);
    EXPECT_EQ(HttpTimeoutMs(), 5000);
    EXPECT_EQ(Util::ScriptKey(), "");
}

TEST(FrameworkSettings, ValuesReachTheModulesAndABadKeyIsRefused) {
    struct Case {
        std::vector<std::string> args;
        long timeout;
        std::string key;
    };
    const Case cases[] = {
        {{"--http-timeout-ms", "200", "--script-key", "1234567"}, 200, "1234567"},
        {{"--script-key=12345"}, 5000, ""},    // not 7 digits
        {{"--script-key=12345a7"}, 5000, ""},  // not digits
        {{"--http-timeout-ms=60000"}, 60000, ""},
    };
    for (const auto& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
        ApplyFrameworkSettings(parsed.values);
        EXPECT_EQ(HttpTimeoutMs(), c.timeout) << c.args[0];
        EXPECT_EQ(Util::ScriptKey(), c.key) << c.args[0];
        // The applied values outlive the case. Without this reset, "1234567" from the first case
        // could still be set when the next one expects a refused key to leave "".
        SetHttpTimeoutMs(5000);
        Util::SetScriptKey("");
    }
    EXPECT_EQ(Parse({"--http-timeout-ms", "0"}).action, eng::ParsedCommandLine::Action::Error);
}

}  // namespace
