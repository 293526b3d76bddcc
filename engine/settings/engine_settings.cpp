/*
 * Describes the run and device settings as table rows and turns parsed values back into
 * RunSettings and DeviceConfig. EngineSettingsTables joins these rows with the UI, input and
 * window tables, and a SettingValues filled from them is read here by the same names, so renaming
 * a row means renaming its lookup too. Headless mode has to be settled before the rest, because it
 * decides the frame step and the audio output when those are left on "auto".
 */
#include "engine/settings/engine_settings.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "engine/input/input_settings.h"
#include "engine/ui/ui_settings.h"
#include "engine/window/window_settings.h"

namespace eng {

namespace {

// A row starts here and passes through the With helpers; each takes the spec by value, sets its
// own fields and hands it on, so their nesting order does not matter.
SettingSpec Spec(std::string name, SettingKind kind, std::string defaultValue,
                 std::string description) {
    SettingSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.defaultValue = std::move(defaultValue);
    spec.description = std::move(description);
    return spec;
}

// For a Choice these are the only accepted values; for a Number they are words accepted besides
// the numbers, and they bypass the range.
SettingSpec WithAllowed(SettingSpec spec, std::vector<std::string> allowed) {
    spec.allowed = std::move(allowed);
    return spec;
}

// Both bounds are inclusive, and an infinite bound is left out of help and error texts.
SettingSpec WithRange(SettingSpec spec, double min, double max) {
    spec.min = min;
    spec.max = max;
    return spec;
}

// Changes only what the help prints. The stored default stays as it is, so an empty one can still
// mean "not given".
SettingSpec WithShownDefault(SettingSpec spec, std::string shown) {
    spec.defaultShown = std::move(shown);
    return spec;
}

}  // namespace

std::vector<std::string> SplitQualityLevels(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // When no comma is left, the end of the text serves as one and start lands past it, which ends
    // the loop. "Low, High" has 9 characters: the passes cover 0 to 3 and 4 to 9, then start is
    // 10.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string_view name = text.substr(start, comma - start);
        // Only spaces at the ends are trimmed; tabs and spaces inside a name stay.
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty())
            names.emplace_back(name);
        start = comma + 1;
    }
    return names;
}

// Defaults are stored without being checked, so an empty default is possible even for a switch or
// an integer, and the readers below take it as "not given".
SettingsTable RunSettingsTable() {
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    return {"run",
            {
                WithRange(Spec("seconds", SettingKind::Number, "2",
                               "stop after this many seconds of game time"),
                          0, kNoLimit),
                WithShownDefault(
                    WithRange(WithAllowed(Spec("fixed-delta", SettingKind::Number, "auto",
                                               "step each frame by this many seconds without "
                                               "pacing (0: paced real frames)"),
                                          {"auto"}),
                              0, 10),
                    "auto (1/70 s headless, paced when windowed)"),
                WithShownDefault(Spec("headless", SettingKind::Switch, "",
                                      "run without window or audio (false: a window is "
                                      "required)"),
                                 "auto (a window when a display is named)"),
                WithAllowed(Spec("log-level", SettingKind::Choice, "log",
                                 "least severe log message printed"),
                            {"log", "warning", "error"}),
                WithShownDefault(WithRange(Spec("seed", SettingKind::Integer, "",
                                                "seed of the shared random generator, for "
                                                "repeatable runs"),
                                           0, 4294967295.0),
                                 "from the clock"),
                Spec("quality-levels", SettingKind::Text, "Low,Medium,High",
                     "quality level names, cheapest first, comma-separated (empty: none)"),
                WithShownDefault(WithAllowed(Spec("audio", SettingKind::Choice, "auto",
                                                  "sound output: null records only, sdl plays"),
                                             {"auto", "null", "sdl"}),
                                 "auto (null when headless, else sdl)"),
                WithShownDefault(Spec("wall-clock", SettingKind::Moment, "",
                                      "the local date and time the run starts at, advancing "
                                      "with the game's clock, for repeatable dates"),
                                 "the system clock"),
            }};
}

// The dev default is written as a word because switches are stored as text and parsed on each
// read.
SettingsTable DeviceSettingsTable() {
    return {
        "device",
        {
            WithShownDefault(Spec("data-dir", SettingKind::Path, "", "persistent data folder"),
                             "$XDG_DATA_HOME/ferrowick, else ~/.local/share/ferrowick"),
            WithShownDefault(Spec("readonly-data", SettingKind::Path, "", "read-only data folder"),
                             "<executable folder>/data/ReadOnly"),
            WithAllowed(
                Spec("platform", SettingKind::Choice, "android", "platform the game reports"),
                {"android", "iphone", "browser", "windows-editor", "macos-editor",
                 "windows-player"}),
            Spec("dev", SettingKind::Switch, kDevelopmentBuildDefault ? "true" : "false",
                 "development build flag"),
            WithShownDefault(
                Spec("language", SettingKind::Text, "", "system language reported to the game"),
                "from LANGUAGE, LC_ALL, LC_MESSAGES or LANG"),
            Spec("screen-size", SettingKind::Size, "1920x1080", "screen size reported to the game"),
        }};
}

// Values are stored by setting name alone, without the domain, so a name must be unique across
// these tables. Their order is also the order of the help sections.
std::vector<SettingsTable> EngineSettingsTables() {
    return {RunSettingsTable(), DeviceSettingsTable(), ui::UiSettingsTable(),
            input::InputSettingsTable(), WindowSettingsTable()};
}

std::optional<bool> HeadlessGiven(const SettingValues& values) {
    // The emptiness test comes first because Switch() returns false for empty text, which would
    // make an untouched setting look like an explicit false.
    if (values.Text("headless").empty())
        return std::nullopt;
    return values.Switch("headless");
}

bool HeadlessByDefault(const SettingValues& values) {
    // An explicit false gives a windowed run even when no display is named.
    return HeadlessGiven(values).value_or(!DisplayNamed());
}

RunSettings RunSettingsFrom(const SettingValues& values) {
    // This and the one-argument DeviceConfigFrom share the same rule, so both agree on the mode.
    // If the mode changes later, pass the new one to both two-argument forms.
    return RunSettingsFrom(values, HeadlessByDefault(values));
}

RunSettings RunSettingsFrom(const SettingValues& values, bool headless) {
    RunSettings run;
    run.seconds = values.Number("seconds").value_or(2.0);
    run.headless = headless;
    // "auto": stepped headless, paced real frames in a window.
    const auto delta = values.Number("fixed-delta");
    // "auto" does not parse as a number, so delta is empty and the mode decides: 1/70 s headless,
    // 0 in a window. A given 0 is kept even when headless, which is why the optional is tested and
    // not its value.
    run.fixedDelta = delta ? *delta : (headless ? kHeadlessFixedDelta : 0.0);
    const std::string& audio = values.Text("audio");
    // Anything but the two concrete outputs, "auto" included, is resolved by the mode, so
    // run.audio ends up as "sdl" or "null".
    run.audio = audio == "sdl" || audio == "null" ? audio : (run.headless ? "null" : "sdl");
    // The row's range of 0 to 4294967295 makes the cast fit, and a double holds each of those
    // integers exactly. Values that skipped the check would not have that guarantee.
    if (const auto seed = values.Number("seed"))
        run.seed = static_cast<std::uint32_t>(*seed);
    run.wallClock = DateTime::ParseSortable(values.Text("wall-clock"), DateTimeKind::Local);
    // Has() separates a missing entry, which keeps the struct's three names, from an empty text,
    // which yields no levels at all. After ParseCommandLine the entry exists even if nobody gave
    // it.
    if (values.Has("quality-levels"))
        run.qualityLevels = SplitQualityLevels(values.Text("quality-levels"));
    const std::string& level = values.Text("log-level");
    // Anything other than the two stricter names falls back to the most talkative level.
    run.logLevel = level == "error"     ? LogType::Error
                   : level == "warning" ? LogType::Warning
                                        : LogType::Log;
    return run;
}

DeviceConfig DeviceConfigFrom(const SettingValues& values) {
    return DeviceConfigFrom(values, HeadlessByDefault(values));
}

DeviceConfig DeviceConfigFrom(const SettingValues& values, bool headless) {
    DeviceConfig config;
    // Both folders stay empty when not given; the command line refuses an empty path, so empty has
    // no other meaning here.
    config.dataDir = values.Text("data-dir");
    config.readonlyDataDir = values.Text("readonly-data");
    // A name the parser does not know becomes Android, so a new entry in the row's list needs a
    // match in the parser.
    config.platform =
        ParsePlatformProfile(values.Text("platform")).value_or(PlatformProfile::Android);
    config.dev = values.Switch("dev");
    config.language = values.Text("language");
    // An absent or malformed size leaves the config's own width and height untouched.
    if (const auto size = values.Size("screen-size")) {
        config.screenWidth = size->first;
        config.screenHeight = size->second;
    }
    config.headless = headless;
    return config;
}

}  // namespace eng
