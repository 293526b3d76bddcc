/*
 * Fills a SettingValues from setting tables and renders the help and error texts from those same
 * tables. ParseCommandLine stores each default, then the environment, then the arguments, and
 * since each Set replaces the previous value, that order is the precedence. CheckSettingValue
 * tests environment and command-line text before it is stored. Values stay text, and the typed
 * getters parse them again on each call with the same parsers the check used.
 */
#include "engine/settings/settings.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/platform/datetime.h"

namespace eng {

namespace {

// Text() returns a reference, so a missing name needs a string that outlives the call.
const std::string kEmpty;

// Matching is exact and lower case: "True" is not a switch word.
constexpr std::string_view kTrueWords[] = {"true", "on", "yes", "1"};
constexpr std::string_view kFalseWords[] = {"false", "off", "no", "0"};

// The empty result means "not a switch word", which is different from false; ParseCommandLine
// relies on this to decide whether the next argument belongs to a switch.
std::optional<bool> ParseSwitch(std::string_view text) {
    for (auto w : kTrueWords) {
        if (text == w) {
            return true;
        }
    }
    for (auto w : kFalseWords) {
        if (text == w) {
            return false;
        }
    }
    return std::nullopt;
}

// Locale-free: "." is the decimal separator whatever LC_NUMERIC says.
std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Requiring ptr to reach the end rejects trailing text such as "2s". from_chars also reads
    // "inf" and "nan", so finiteness needs its own test; with it, range comparisons never see a
    // NaN.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For "3.5" parsing stops at the dot, so ptr is short of the end and the text is refused
    // instead of being cut to 3. Values too big for long long fail through ec.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
    // The split is at the first lower-case x, so "1x2x3" leaves "2x3" as the height, which is no
    // integer.
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto w = ParseInteger(text.substr(0, x));
    const auto h = ParseInteger(text.substr(x + 1));
    // The upper bound also keeps the casts to int lossless.
    if (!w || !h || *w < 1 || *h < 1 || *w > 100000 || *h > 100000) {
        return std::nullopt;
    }
    return std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) {
            out += ", ";
        }
        out += item;
    }
    return out;
}

// With bounds 0 and 10, "a number" becomes "a number from 0 to 10"; with 0 and infinity it becomes
// "a number >= 0".
std::string RangeText(const SettingSpec& spec, std::string_view what) {
    const bool hasMin = std::isfinite(spec.min);
    const bool hasMax = std::isfinite(spec.max);
    std::string text(what);
    if (hasMin && hasMax) {
        text += fmt::format(" from {} to {}", spec.min, spec.max);
    } else if (hasMin) {
        text += fmt::format(" >= {}", spec.min);
    } else if (hasMax) {
        text += fmt::format(" <= {}", spec.max);
    }
    return text;
}

// The first match wins. The pointer refers into the caller's tables and is valid only as long as
// they are.
const SettingSpec* Find(std::span<const SettingsTable> tables, std::string_view name) {
    for (const auto& table : tables) {
        for (const auto& spec : table.settings) {
            if (spec.name == name) {
                return &spec;
            }
        }
    }
    return nullptr;
}

std::string KnownNames(std::span<const SettingsTable> tables) {
    std::vector<std::string> names;
    for (const auto& table : tables) {
        for (const auto& spec : table.settings) {
            names.push_back("--" + spec.name);
        }
    }
    // These two are handled by the parser itself and have no row in a table.
    names.push_back("--help");
    names.push_back("--version");
    return Join(names);
}

// The leading space is part of the result so it can be appended directly to a flag. A switch gets
// none because it may stand bare.
std::string Placeholder(const SettingSpec& spec) {
    switch (spec.kind) {
        case SettingKind::Switch:
            return "";
        case SettingKind::Number:
        case SettingKind::Integer:
            return " N";
        case SettingKind::Path:
            return " PATH";
        case SettingKind::Size:
            return " WxH";
        case SettingKind::Moment:
            return " YYYY-MM-DDTHH:MM:SS";
        case SettingKind::Choice:
            return " NAME";
        case SettingKind::Text:
            return " TEXT";
    }
    return " VALUE";
}

}  // namespace

void SettingValues::Set(std::string name, std::string value, SettingSource source) {
    // An existing entry loses both its value and its source, so the last caller wins.
    entries_[std::move(name)] = Entry{std::move(value), source};
}

bool SettingValues::Has(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

bool SettingValues::IsGiven(std::string_view name) const {
    const auto it = entries_.find(name);
    // Has() is true for mere defaults, so the source is compared too. A value given explicitly
    // counts as given even if it equals the default.
    return it != entries_.end() && it->second.source != SettingSource::Default;
}

SettingSource SettingValues::Source(std::string_view name) const {
    const auto it = entries_.find(name);
    // Default is also the answer for an unknown name; use Has() to tell the two apart.
    return it != entries_.end() ? it->second.source : SettingSource::Default;
}

// The reference points at the stored entry, so a later Set of the same name changes the text seen
// through it.
const std::string& SettingValues::Text(std::string_view name) const {
    const auto it = entries_.find(name);
    return it != entries_.end() ? it->second.value : kEmpty;
}

bool SettingValues::Switch(std::string_view name) const {
    // Missing, empty and unrecognised text all read as false; callers that need "not given" must
    // look at Text() first.
    return ParseSwitch(Text(name)).value_or(false);
}

std::optional<double> SettingValues::Number(std::string_view name) const {
    // Integer settings are read through this too. A word such as "auto" gives nullopt, which
    // callers treat as "choose for me".
    return ParseNumber(Text(name));
}

std::optional<std::pair<int, int>> SettingValues::Size(std::string_view name) const {
    return ParseSize(Text(name));
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied at once, because a later change to the environment may invalidate the pointer from
    // getenv.
    return std::string(value);
}

// "log-level" becomes LOG_LEVEL after the prefix. Names that differ only in case, or in dash
// against underscore, would share one variable.
std::string EnvironmentVariableName(std::string_view settingName) {
    std::string name = "FERROWICK_";
    for (char c : settingName) {
        if (c == '-') {
            name.push_back('_');
        } else if (c >= 'a' && c <= 'z') {
            // Plain ASCII arithmetic keeps the name independent of the locale: 'd' is 3 past 'a',
            // giving 'D'.
            name.push_back(static_cast<char>(c - 'a' + 'A'));
        } else {
            name.push_back(c);
        }
    }
    return name;
}

// Used by both the help and the error messages, so it must be kept in step with what
// CheckSettingValue accepts.
std::string AllowedValuesText(const SettingSpec& spec) {
    switch (spec.kind) {
        case SettingKind::Switch:
            return "true, false (or a bare --" + spec.name + ")";
        case SettingKind::Choice:
            return Join(spec.allowed);
        case SettingKind::Number: {
            std::string text = RangeText(spec, "a number");
            if (!spec.allowed.empty()) {
                text += " or " + Join(spec.allowed);
            }
            return text;
        }
        case SettingKind::Integer:
            return RangeText(spec, "a whole number");
        case SettingKind::Size:
            return "WIDTHxHEIGHT, such as 1920x1080";
        case SettingKind::Moment:
            return "a local date and time YYYY-MM-DDTHH:MM:SS, such as 2026-03-01T10:00:00";
        case SettingKind::Path:
            return "a path";
        case SettingKind::Text:
            return "any text";
    }
    return "any text";
}

// The result is the error message, so nullopt means the value is accepted.
std::optional<std::string> CheckSettingValue(const SettingSpec& spec, std::string_view value) {
    bool ok = true;
    switch (spec.kind) {
        case SettingKind::Switch:
            ok = ParseSwitch(value).has_value();
            break;
        case SettingKind::Choice:
            // Starting from false means a Choice with an empty list accepts nothing.
            ok = false;
            for (const auto& allowed : spec.allowed) {
                ok = ok || allowed == value;
            }
            break;
        case SettingKind::Number: {
            bool word = false;
            for (const auto& allowed : spec.allowed) {
                word = word || allowed == value;
            }
            const auto number = ParseNumber(value);
            // An allowed word passes without a range test. For fixed-delta, "auto" and "10" pass
            // while "10.5" does not.
            ok = word || (number && *number >= spec.min && *number <= spec.max);
            break;
        }
        case SettingKind::Integer: {
            const auto number = ParseInteger(value);
            // The bounds are doubles, hence the casts. For seed, 4294967295 passes and 4294967296
            // is refused.
            ok = number && static_cast<double>(*number) >= spec.min &&
                 static_cast<double>(*number) <= spec.max;
            break;
        }
        case SettingKind::Size:
            ok = ParseSize(value).has_value();
            break;
        case SettingKind::Moment:
            ok = DateTime::ParseSortable(value).has_value();
            break;
        case SettingKind::Path:
            // An empty path is refused because an empty default stands for "not given". Text has
            // no such rule, so --quality-levels= can clear the list.
            ok = !value.empty();
            break;
        case SettingKind::Text:
            break;
    }
    if (ok) {
        return std::nullopt;
    }
    return fmt::format("bad value '{}' for --{}; allowed values: {}", value, spec.name,
                       AllowedValuesText(spec));
}

ParsedCommandLine ParseCommandLine(std::span<const SettingsTable> tables,
                                   std::span<const std::string> args,
                                   const EnvironmentLookup& environment) {
    ParsedCommandLine result;
    // Returns a copy of result with the error set, so the first problem ends parsing. Its values
    // hold only what was stored up to then and should not be used.
    auto fail = [&](std::string error) {
        result.action = ParsedCommandLine::Action::Error;
        result.error = std::move(error);
        return result;
    };

    for (const auto& table : tables) {
        for (const auto& spec : table.settings) {
            // Stored unchecked and for every row, so that later lookups find an entry even when
            // nothing was given.
            result.values.Set(spec.name, spec.defaultValue, SettingSource::Default);
            const std::string envName = EnvironmentVariableName(spec.name);
            // An empty variable counts as unset, as shells make it easy to leave one behind.
            auto value = environment ? environment(envName) : std::nullopt;
            if (value && !value->empty()) {
                if (auto error = CheckSettingValue(spec, *value)) {
                    // The variable is named because the message itself speaks of a --name the user
                    // may never have typed.
                    return fail(*error + " (from " + envName + ")");
                }
                result.values.Set(spec.name, *value, SettingSource::Environment);
            }
        }
    }

    // Only noted here and acted on after the loop, so a bad argument after --help is still
    // reported as an error.
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test refuses a lone "--", which would leave an empty name.
        if (arg.size() < 3 || arg.rfind("--", 0) != 0) {
            return fail(
                fmt::format("unexpected argument '{}'; settings are given as --name value", arg));
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". The value is
        // copied before resize cuts it off the name.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Tested before the table lookup, so a row with either name could not be reached.
        if (name == "help" || name == "version") {
            if (inlineValue) {
                return fail(fmt::format("--{} takes no value", name));
            }
            (name == "help" ? help : version) = true;
            continue;
        }
        const SettingSpec* spec = Find(tables, name);
        if (spec == nullptr) {
            return fail(
                fmt::format("unknown setting --{}; known settings: {}", name, KnownNames(tables)));
        }
        std::string value;
        // An inline value is used even when empty, leaving the check below to judge it; it does
        // not count as missing.
        if (inlineValue) {
            value = *inlineValue;
        } else if (spec->kind == SettingKind::Switch) {
            // A switch takes the next word only when it is a switch word, so
            // "--headless --seconds 3" keeps working.
            if (i + 1 < args.size() && ParseSwitch(args[i + 1])) {
                // Advancing i consumes the word; otherwise the next pass would refuse it as an
                // unexpected argument.
                value = args[++i];
            } else {
                value = "true";
            }
        } else {
            // A following "--" word is taken as the next setting, so a value that starts that way
            // has to be given as --name=value. A single dash, as in "-5", is still read as a
            // value.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                return fail(fmt::format("missing value for --{}; allowed values: {}", name,
                                        AllowedValuesText(*spec)));
            }
            value = args[++i];
        }
        if (auto error = CheckSettingValue(*spec, value)) {
            return fail(*error);
        }
        // A setting given twice keeps the later value.
        result.values.Set(spec->name, std::move(value), SettingSource::CommandLine);
    }
    // Help wins when both were asked for.
    if (help) {
        result.action = ParsedCommandLine::Action::Help;
    } else if (version) {
        result.action = ParsedCommandLine::Action::Version;
    }
    return result;
}

std::string HelpText(std::span<const SettingsTable> tables, std::string_view program) {
    std::string out = fmt::format(
        "Usage: {} [--name value | --name=value | --switch]...\n"
        "Every setting may also come from the environment variable FERROWICK_<NAME>\n"
        "(upper case, dashes as underscores); the command line wins.\n",
        program);
    // Flag column wide enough for the longest flag plus two spaces.
    std::size_t flagWidth = 16;
    for (const auto& table : tables) {
        for (const auto& spec : table.settings) {
            // The 4 is the two leading dashes plus the two spaces. For wall-clock, 10 + 20 + 4
            // makes 34, while its flag takes 32.
            flagWidth = std::max(flagWidth, spec.name.size() + Placeholder(spec).size() + 4);
        }
    }
    auto row = [&](const std::string& flag, const std::string& text) {
        std::string line = "  " + flag;
        // The difference is unsigned and must not wrap; the width above covers each flag passed
        // in, and the starting 16 covers --help and --version.
        line.append(flagWidth - flag.size(), ' ');
        return line + text + "\n";
    };
    for (const auto& table : tables) {
        out += "\n" + table.domain + ":\n";
        for (const auto& spec : table.settings) {
            out += row("--" + spec.name + Placeholder(spec), spec.description);
            // The display text comes first, because a setting with a computed default often stores
            // an empty one, which would print as "none".
            const std::string shown = !spec.defaultShown.empty()  ? spec.defaultShown
                                      : spec.defaultValue.empty() ? std::string("none")
                                                                  : spec.defaultValue;
            // The empty flag pads the whole column, lining this row up under the description.
            out += row("", "default: " + shown + "; allowed: " + AllowedValuesText(spec));
        }
    }
    out += "\nother:\n";
    out += row("--help", "print this help and exit");
    out += row("--version", "print the version line and exit");
    return out;
}

}  // namespace eng
