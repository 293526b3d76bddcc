/*
 * Runs argument lists through the engine's setting tables and checks what comes out. The shared
 * path is a list of arguments plus a map standing in for environment variables, passed by Parse to
 * ParseCommandLine, whose result carries an action, an error text and the values. A test checks
 * the action first, because the values matter for Run and the error text for Error. Later tests
 * carry the values on through RunSettingsFrom and DeviceConfigFrom to see which typed settings
 * they become. The help text is checked against the same tables.
 */
#include "engine/settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/settings/engine_settings.h"

namespace {

using Action = eng::ParsedCommandLine::Action;

struct Env {
    std::map<std::string, std::string> vars;
    // The returned function keeps a pointer to this Env, so the Env must outlive it. A missing
    // name gives nullopt while a variable set to nothing gives an empty string, which lets the
    // tests tell the two apart.
    eng::EnvironmentLookup Lookup() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            if (it == vars.end()) {
                return std::nullopt;
            }
            return it->second;
        };
    }
};

// The tables are built on the first call and reused by later ones. The default Env is a temporary
// that lives until the caller's full expression ends, so the lookup stays valid throughout the
// parse.
eng::ParsedCommandLine Parse(std::vector<std::string> args, const Env& env = {}) {
    static const auto tables = eng::EngineSettingsTables();
    return eng::ParseCommandLine(tables, args, env.Lookup());
}

TEST(Settings, CommandLineFormsAreAcceptedAndChecked) {
    struct Case {
        std::vector<std::string> args;
        std::string name;
        std::string value;
    };
    // Values may follow as the next argument or after an equals sign. A switch without a value
    // reads as "true", and it doesn't swallow a following argument that starts with two dashes:
    // {"--dev", "--seconds", "1"} leaves dev at "true". Text is kept as typed, so "off" isn't
    // turned into "false", and a repeated setting takes its last value.
    const Case cases[] = {
        {{"--seconds", "5"}, "seconds", "5"},
        {{"--seconds=5"}, "seconds", "5"},
        {{"--fixed-delta", "0.02"}, "fixed-delta", "0.02"},
        {{"--fixed-delta=auto"}, "fixed-delta", "auto"},
        {{"--headless"}, "headless", "true"},
        {{"--dev", "false"}, "dev", "false"},
        {{"--dev=off", "--seconds", "1"}, "dev", "off"},
        {{"--dev", "--seconds", "1"}, "dev", "true"},
        {{"--platform", "windows-editor"}, "platform", "windows-editor"},
        {{"--screen-size", "1280x720"}, "screen-size", "1280x720"},
        {{"--data-dir", "/tmp/x y"}, "data-dir", "/tmp/x y"},
        {{"--language="}, "language", ""},
        {{"--log-level", "warning", "--log-level", "error"}, "log-level", "error"},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.args);
        SCOPED_TRACE(c.args.front());
        ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
        EXPECT_EQ(parsed.values.Text(c.name), c.value);
        EXPECT_EQ(parsed.values.Source(c.name), eng::SettingSource::CommandLine);
    }
}

TEST(Settings, BadArgumentsNameTheProblemAndTheAllowedValues) {
    struct Case {
        std::vector<std::string> args;
        // Fragments that must all occur in the error text; the rest of the wording is free to
        // change.
        std::vector<std::string> errorHas;
    };
    // One dash doesn't make an argument a setting: in {"--seconds", "-1"} the "-1" is taken as the
    // value and then refused by the range. Two dashes do, so {"--seconds", "--headless"} reports a
    // missing value instead. Numbers take a point as the decimal sign, so "1,5" is refused.
    const Case cases[] = {
        {{"--platform", "pc"},
         {"'pc'", "--platform",
          "android, iphone, browser, windows-editor, macos-editor, "
          "windows-player"}},
        {{"--platform=pc"}, {"'pc'", "android"}},
        {{"--seconds", "-1"}, {"'-1'", "a number >= 0"}},
        {{"--seconds", "soon"}, {"'soon'"}},
        {{"--seconds", "1,5"}, {"'1,5'"}},
        {{"--seconds"}, {"missing value", "--seconds"}},
        {{"--seconds", "--headless"}, {"missing value"}},
        {{"--fixed-delta", "fast"}, {"'fast'", "auto"}},
        {{"--screen-size", "1920*1080"}, {"WIDTHxHEIGHT"}},
        {{"--screen-size", "0x1080"}, {"'0x1080'"}},
        {{"--dev=maybe"}, {"'maybe'", "true, false"}},
        {{"--log-level", "debug"}, {"log, warning, error"}},
        {{"--frobnicate"}, {"unknown setting --frobnicate", "--seconds", "--help"}},
        {{"seconds"}, {"unexpected argument 'seconds'"}},
        {{"-h"}, {"unexpected argument '-h'"}},
        {{"--help=1"}, {"--help takes no value"}},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.args);
        SCOPED_TRACE(c.args.front());
        ASSERT_EQ(parsed.action, Action::Error);
        for (const auto& part : c.errorHas) {
            EXPECT_NE(parsed.error.find(part), std::string::npos) << parsed.error;
        }
    }
}

TEST(Settings, EnvironmentFillsInAndTheCommandLineWins) {
    // Seconds is set in both places, 9 here and 3 on the command line, to show which one wins; the
    // other two come from the environment alone.
    Env env{{{"FERROWICK_PLATFORM", "iphone"},
             {"FERROWICK_FIXED_DELTA", "0.05"},
             {"FERROWICK_SECONDS", "9"}}};
    const auto parsed = Parse({"--seconds", "3"}, env);
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    EXPECT_EQ(parsed.values.Text("platform"), "iphone");
    EXPECT_EQ(parsed.values.Source("platform"), eng::SettingSource::Environment);
    EXPECT_EQ(parsed.values.Number("fixed-delta"), 0.05);
    EXPECT_EQ(parsed.values.Number("seconds"), 3.0);
    EXPECT_EQ(parsed.values.Source("log-level"), eng::SettingSource::Default);
    EXPECT_FALSE(parsed.values.IsGiven("log-level"));

    // An empty variable counts as not set, so platform falls back to its default instead of
    // failing as an unknown name. For data-dir the default is itself an empty text, so only the
    // source can show the difference.
    const auto empty = Parse({}, Env{{{"FERROWICK_PLATFORM", ""}, {"FERROWICK_DATA_DIR", ""}}});
    ASSERT_EQ(empty.action, Action::Run) << empty.error;
    EXPECT_EQ(empty.values.Text("platform"), "android");
    EXPECT_EQ(empty.values.Source("data-dir"), eng::SettingSource::Default);

    const auto bad = Parse({}, Env{{{"FERROWICK_PLATFORM", "pc"}}});
    ASSERT_EQ(bad.action, Action::Error);
    // The error has to name the variable, since the user typed no --platform argument to look for.
    EXPECT_NE(bad.error.find("FERROWICK_PLATFORM"), std::string::npos) << bad.error;
}

TEST(Settings, HelpAndVersionWinOnceEverythingParsed) {
    EXPECT_EQ(Parse({"--help"}).action, Action::Help);
    EXPECT_EQ(Parse({"--seconds", "1", "--version"}).action, Action::Version);
    EXPECT_EQ(Parse({"--version", "--help"}).action, Action::Help);
    // A bad value after --help still gives an error, so the action is settled only after all
    // arguments have been checked.
    EXPECT_EQ(Parse({"--help", "--platform", "pc"}).action, Action::Error);
}

TEST(Settings, DefaultsBecomeTheRunAndDeviceSettings) {
    const auto parsed = Parse({});
    ASSERT_EQ(parsed.action, Action::Run);
    const auto run = eng::RunSettingsFrom(parsed.values);
    EXPECT_EQ(run.seconds, 2.0);
    // The default step is 1/70 s, the frame length that the step counts in the routine and task
    // tests rely on.
    EXPECT_DOUBLE_EQ(run.fixedDelta, 1.0 / 70.0);
    EXPECT_EQ(run.logLevel, eng::LogType::Log);
    const auto device = eng::DeviceConfigFrom(parsed.values);
    EXPECT_EQ(device.platform, eng::PlatformProfile::Android);
    EXPECT_EQ(device.dataDir, "");
    EXPECT_EQ(device.screenWidth, 1920);
    EXPECT_EQ(device.screenHeight, 1080);
    // Compared with the constant rather than a literal, so the test holds whichever default the
    // build has.
    EXPECT_EQ(device.dev, eng::kDevelopmentBuildDefault);

    const auto given = Parse({"--fixed-delta", "0", "--log-level", "error", "--platform",
                              "macos-editor", "--screen-size", "640x480", "--language", "zh_CN"});
    ASSERT_EQ(given.action, Action::Run) << given.error;
    // An explicit 0 is a real value and must not be mistaken for a setting left out, which would
    // give 1/70.
    EXPECT_EQ(eng::RunSettingsFrom(given.values).fixedDelta, 0.0);
    EXPECT_EQ(eng::RunSettingsFrom(given.values).logLevel, eng::LogType::Error);
    const auto config = eng::DeviceConfigFrom(given.values);
    EXPECT_EQ(config.platform, eng::PlatformProfile::MacEditor);
    EXPECT_EQ(config.screenWidth, 640);
    EXPECT_EQ(config.language, "zh_CN");
}

TEST(Settings, SeedAndQualityLevelsReachTheRunSettings) {
    const auto defaults = eng::RunSettingsFrom(Parse({}).values);
    // No seed is different from a seed of 0, hence the optional.
    EXPECT_FALSE(defaults.seed.has_value());
    EXPECT_EQ(defaults.qualityLevels, (std::vector<std::string>{"Low", "Medium", "High"}));

    // 4294967295 is 2^32 - 1, the largest seed accepted; one more is refused below. The list is
    // split at commas, trimmed, and loses its empty parts, so " Fast,, Nice " gives two names.
    const auto given = Parse({"--seed", "4294967295", "--quality-levels", " Fast,, Nice "});
    ASSERT_EQ(given.action, Action::Run) << given.error;
    const auto run = eng::RunSettingsFrom(given.values);
    EXPECT_EQ(run.seed, 4294967295u);
    EXPECT_EQ(run.qualityLevels, (std::vector<std::string>{"Fast", "Nice"}));
    // An empty value on the command line counts as given and yields an empty list, not Low,
    // Medium, High. An empty environment variable would be ignored instead.
    EXPECT_TRUE(eng::RunSettingsFrom(Parse({"--quality-levels="}).values).qualityLevels.empty());

    for (const char* bad : {"-1", "4294967296", "1.5", "clock"}) {
        EXPECT_EQ(Parse({"--seed", bad}).action, Action::Error) << bad;
    }
}

TEST(Settings, AWallClockMomentReachesTheRunSettingsAsLocalTime) {
    EXPECT_FALSE(eng::RunSettingsFrom(Parse({}).values).wallClock.has_value());

    const auto given = Parse({"--wall-clock", "2026-03-01T10:00:00"});
    ASSERT_EQ(given.action, Action::Run) << given.error;
    const auto run = eng::RunSettingsFrom(given.values);
    ASSERT_TRUE(run.wallClock.has_value());
    EXPECT_EQ(run.wallClock->Format("yyyy-MM-dd HH:mm:ss"), "2026-03-01 10:00:00");
    EXPECT_EQ(run.wallClock->Kind(), eng::DateTimeKind::Local);

    // February 30 has the right shape but isn't a date, and the second entry has a space where the
    // T belongs. The equals form below carries the empty text as a value of its own.
    for (const char* bad : {"2026-02-30T10:00:00", "2026-03-01 10:00:00", "tomorrow", ""}) {
        const auto parsed = Parse({std::string("--wall-clock=") + bad});
        ASSERT_EQ(parsed.action, Action::Error) << bad;
        EXPECT_NE(parsed.error.find(std::string("'") + bad + "' for --wall-clock"),
                  std::string::npos)
            << parsed.error;
        EXPECT_NE(parsed.error.find("YYYY-MM-DDTHH:MM:SS"), std::string::npos) << parsed.error;
    }
    // Month 13 arrives through the environment, so the same check must run there and name the
    // variable.
    const auto fromEnv = Parse({}, Env{{{"FERROWICK_WALL_CLOCK", "2026-13-01T00:00:00"}}});
    ASSERT_EQ(fromEnv.action, Action::Error);
    EXPECT_NE(fromEnv.error.find("FERROWICK_WALL_CLOCK"), std::string::npos) << fromEnv.error;
}

TEST(Settings, HelpListsEverySettingWithItsDefaultAndAllowedValues) {
    const auto tables = eng::EngineSettingsTables();
    const std::string help = eng::HelpText(tables, "ferrowick");
    // Walking the tables means a newly added setting is checked without touching this test.
    for (const auto& table : tables) {
        // The line breaks and the colon pin the domain to a heading on its own line, so a mention
        // inside a description doesn't count.
        EXPECT_NE(help.find("\n" + table.domain + ":\n"), std::string::npos) << table.domain;
        for (const auto& spec : table.settings) {
            EXPECT_NE(help.find("--" + spec.name), std::string::npos) << spec.name;
            EXPECT_NE(help.find(spec.description), std::string::npos) << spec.name;
        }
    }
    EXPECT_NE(help.find("FERROWICK_<NAME>"), std::string::npos);
    EXPECT_NE(help.find("android, iphone, browser"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}

TEST(Settings, EnvironmentNamesAreUpperCaseWithUnderscores) {
    // Dashes become underscores because shells don't accept a dash in a variable name.
    EXPECT_EQ(eng::EnvironmentVariableName("fixed-delta"), "FERROWICK_FIXED_DELTA");
    EXPECT_EQ(eng::EnvironmentVariableName("data-dir"), "FERROWICK_DATA_DIR");
}

}  // namespace
