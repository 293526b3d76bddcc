#pragma once

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// What a setting's value may be; the parser checks it before anything runs.
enum class SettingKind {
    Switch,   // true/false; a bare --name means true
    Number,   // a decimal number within [min, max], or one of `allowed` as a word
    Integer,  // a whole number within [min, max]
    Text,     // any text
    Path,     // a file or folder path
    Choice,   // exactly one of `allowed`
    Size,     // WIDTHxHEIGHT, both whole numbers from 1
    Moment,   // a local date and time, YYYY-MM-DDTHH:MM:SS
};

// One row of a settings table. `name` is the flag without dashes ("fixed-delta"); the
// environment variable is FERROWICK_<NAME> with dashes as underscores (FERROWICK_FIXED_DELTA).
struct SettingSpec {
    std::string name;
    SettingKind kind = SettingKind::Text;
    // The value used when the setting is not given ("" = none).
    std::string defaultValue;
    std::vector<std::string> allowed;
    std::string description;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    // What --help shows as the default when the value itself says too little ("" = defaultValue).
    std::string defaultShown;
};

// The settings of one domain ("run", "device", ...), declared together.
struct SettingsTable {
    std::string domain;
    std::vector<SettingSpec> settings;
};

enum class SettingSource { Default, Environment, CommandLine };

// Checked values of every declared setting.
class SettingValues {
public:
    void Set(std::string name, std::string value, SettingSource source);

    bool Has(std::string_view name) const;
    // Given on the command line or in the environment, not just defaulted.
    bool IsGiven(std::string_view name) const;
    SettingSource Source(std::string_view name) const;
    // The raw text; "" for an unknown name.
    const std::string& Text(std::string_view name) const;
    bool Switch(std::string_view name) const;
    // nullopt when the text is not a number (a word such as "auto").
    std::optional<double> Number(std::string_view name) const;
    std::optional<std::pair<int, int>> Size(std::string_view name) const;

private:
    struct Entry {
        std::string value;
        SettingSource source = SettingSource::Default;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    SettingValues values;
    // For Action::Error: the reason and what would have been accepted.
    std::string error;
};

// Environment lookup, replaceable in tests.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> ProcessEnvironment(const std::string& name);

std::string EnvironmentVariableName(std::string_view settingName);

// nullopt when `value` fits `spec`; else the error text with the allowed values.
std::optional<std::string> CheckSettingValue(const SettingSpec& spec, std::string_view value);
std::string AllowedValuesText(const SettingSpec& spec);

// Command line over environment (empty variables ignored) over default. `args` excludes the program
// name. --help and
// --version win over everything else once the rest parsed.
ParsedCommandLine ParseCommandLine(std::span<const SettingsTable> tables,
                                   std::span<const std::string> args,
                                   const EnvironmentLookup& environment = ProcessEnvironment);

// The --help text generated from the tables.
std::string HelpText(std::span<const SettingsTable> tables, std::string_view program);

}  // namespace eng
