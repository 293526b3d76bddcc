#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/settings/settings.h"

namespace ferrowick {

// Exit statuses of every run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitScriptFailed = 1;
inline constexpr int kExitFailed = 2;
inline constexpr int kExitUsage = 64;

// Game time a scripted run may take when --seconds is not given.
inline constexpr double kScriptedRunSeconds = 600.0;

// One --pref KEY=VALUE: the value's kind follows its text.
struct PrefOverride {
    enum class Kind { Int, Float, Text };
    std::string key;
    Kind kind = Kind::Text;
    int intValue = 0;
    float floatValue = 0.f;
    std::string text;
};

// Parses "KEY=VALUE": a whole number within int is an int, another finite number a float, the
// rest text. nullopt for a pair without '=' or with an empty key.
std::optional<PrefOverride> ParsePrefOverride(const std::string& pair);

// The members of a --prefs FILE, in file order; nullopt with `error` naming the file (and the
// member) for a file that cannot be read, is not a JSON object, or holds true, false or null.
std::optional<std::vector<PrefOverride>> ReadPrefsFile(const std::string& file, std::string& error);

// The executable's own settings (script, preferences, verbosity, boot scene); the seed is the
// engine's run setting.
eng::SettingsTable AppSettingsTable();

// What the executable needs beyond the engine's settings.
struct AppOptions {
    // The script file to run: --script, else the installed default.
    std::string script;
    bool scriptGiven = false;
    std::vector<PrefOverride> prefs;
    bool verbose = false;
    bool matchTiming = false;
    std::string bootScene = "Boot";
};

struct ParsedApp {
    eng::ParsedCommandLine command;
    AppOptions options;
};

// The command line with every --pref taken out first (the setting table keeps only the last
// value of a name), then the settings, then the app's own checks. On an error the command's
// action is Error and its error names the offending argument.
ParsedApp ParseAppCommandLine(std::span<const eng::SettingsTable> tables,
                              const std::vector<std::string>& args);

// The folder of the running executable.
std::string ExecutableFolder();
// Where the build installs the default script.
std::string DefaultScriptPath();

// The error text when the script file cannot be read.
std::optional<std::string> CheckScriptFile(const std::string& path);

// One usage line for error messages.
std::string UsageLine();

}  // namespace ferrowick
