/*
 * Turns the executable's arguments into the options of a run and settles which source of a value
 * wins. ParseAppCommandLine drives the rest: it collects the repeatable --pref pairs itself, hands
 * the remaining arguments to the engine's parser, then reads the --prefs file and the pairs into
 * one ordered list of preferences. That order matters when a key occurs twice, since the run
 * applies the list from front to back. Problems come back as values: an error text, an empty
 * optional, or a command whose action is Error.
 */
#include "app/app_options.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ferrowick {

namespace {

namespace fs = std::filesystem;

// `shown` stays empty unless given. The script setting passes its path there because its real
// default is an empty string, which ParseAppCommandLine tests to see whether a script was named.
eng::SettingSpec Spec(std::string name, eng::SettingKind kind, std::string defaultValue,
                      std::string description, std::string shown = "") {
    eng::SettingSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.defaultValue = std::move(defaultValue);
    spec.description = std::move(description);
    spec.defaultShown = std::move(shown);
    return spec;
}

// Succeeds only when the whole text is one number that fits T: "12" passes, while "12px" leaves
// characters over and a number too large for T sets ec.
template <typename T>
bool ParseWhole(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+') {
        ++first;
    }
    if (first == last) {
        return false;
    }
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last;
}

eng::ParsedCommandLine Failure(std::string error) {
    eng::ParsedCommandLine failed;
    failed.action = eng::ParsedCommandLine::Action::Error;
    failed.error = std::move(error);
    return failed;
}

}  // namespace

std::optional<PrefOverride> ParsePrefOverride(const std::string& pair) {
    // The split is at the first '=', so the value may hold more of them: "a=b=c" gives key "a" and
    // text "b=c".
    const auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
        return std::nullopt;
    }
    PrefOverride pref;
    pref.key = pair.substr(0, eq);
    pref.text = pair.substr(eq + 1);
    int whole = 0;
    // Int is tried before float, since a float parse would take whole numbers too. "3000000000"
    // does not fit int, fails here and becomes a float below; "12" stops here.
    if (ParseWhole(pref.text, whole)) {
        pref.kind = PrefOverride::Kind::Int;
        pref.intValue = whole;
        return pref;
    }
    float number = 0.f;
    const char* first = pref.text.data();
    const char* last = first + pref.text.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    // from_chars also reads "inf" and "nan", so the isfinite test is what leaves those words as
    // text. An empty value, as in "key=", is text as well.
    if (first != last && ec == std::errc() && end == last && std::isfinite(number)) {
        pref.kind = PrefOverride::Kind::Float;
        pref.floatValue = number;
        return pref;
    }
    pref.kind = PrefOverride::Kind::Text;
    return pref;
}

std::optional<std::vector<PrefOverride>> ReadPrefsFile(const std::string& file,
                                                       std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("--prefs {}: the file cannot be read", file);
        return std::nullopt;
    }
    // The `false` turns parse exceptions off, so broken JSON arrives as a discarded value and is
    // reported below. ordered_json keeps the members in file order, where plain json would sort
    // them by key.
    const nlohmann::ordered_json root = nlohmann::ordered_json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = fmt::format("--prefs {}: not a JSON object", file);
        return std::nullopt;
    }
    std::vector<PrefOverride> prefs;
    for (const auto& [key, value] : root.items()) {
        PrefOverride pref;
        pref.key = key;
        // A whole number beyond the int range falls through to the next branch: 3000000000 is
        // stored as a float.
        if (value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
            value.get<long long>() <= INT32_MAX) {
            pref.kind = PrefOverride::Kind::Int;
            pref.intValue = value.get<int>();
        } else if (value.is_number()) {
            pref.kind = PrefOverride::Kind::Float;
            pref.floatValue = value.get<float>();
        } else if (value.is_string()) {
            // The kind is not set here or for objects and arrays, because a PrefOverride starts
            // out as Text.
            pref.text = value.get<std::string>();
        } else if (value.is_object() || value.is_array()) {
            pref.text = value.dump();
        } else {
            // One true, false or null rejects the whole file: the members read before it are
            // dropped with the local list.
            error = fmt::format(
                "--prefs {}: member '{}' is {}; expected a number, a string, an "
                "object or an array",
                file, key, value.dump());
            return std::nullopt;
        }
        prefs.push_back(std::move(pref));
    }
    return prefs;
}

eng::SettingsTable AppSettingsTable() {
    using eng::SettingKind;
    // "pref" is listed although ParseAppCommandLine takes it off the command line, because a pair
    // set through the environment is still read from the parsed values under that name.
    return {"app",
            {
                Spec("script", SettingKind::Path, "", "input script of the headless run",
                     "<executable folder>/data/scripts/start.script"),
                Spec("pref", SettingKind::Text, "",
                     "KEY=VALUE: sets an int, float or text preference before the boot scene "
                     "loads (a development aid; may be given more than once)",
                     "none"),
                Spec("prefs", SettingKind::Path, "",
                     "FILE: a JSON object whose members become preferences before the boot "
                     "scene loads (whole numbers as ints, other numbers as floats, strings as "
                     "texts, objects and arrays as their JSON text); a --pref of the same key wins",
                     "none"),
                Spec("verbose", SettingKind::Switch, "false", "every log line to standard error"),
                Spec("boot-scene", SettingKind::Text, "Boot", "the first scene the game loads"),
                Spec("match-timing", SettingKind::Switch, "false",
                     "adds the fight's wall time and frame times to a headless match's result"),
            }};
}

std::string ExecutableFolder() {
    // /proc/self/exe is Linux's link to the running program. If it cannot be read, "." makes the
    // default script path relative to the working directory.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string DefaultScriptPath() {
    return ExecutableFolder() + "/data/scripts/start.script";
}

// An empty result means the path names a regular file, directly or through a symbolic link. Its
// type is looked up without opening it, and the error_code overload keeps a failed lookup from
// throwing.
std::optional<std::string> CheckScriptFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    return fmt::format("cannot read the script file '{}' for --script", path);
}

std::string UsageLine() {
    return "usage: ferrowick [--script FILE] [--seed N] [--pref KEY=VALUE]... [--verbose]\n"
           "                 [--seconds S] [--data-dir DIR] [--platform NAME] [--name value]...";
}

ParsedApp ParseAppCommandLine(std::span<const eng::SettingsTable> tables,
                              const std::vector<std::string>& args) {
    ParsedApp parsed;
    std::vector<std::string> rest;
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--pref") {
            // A following argument that starts with "--" counts as the next option, not as the
            // value. The --pref=KEY=VALUE form below has no such test.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                parsed.command = Failure("missing value for --pref; expected KEY=VALUE");
                return parsed;
            }
            pairs.push_back(args[++i]);
        } else if (arg.rfind("--pref=", 0) == 0) {
            pairs.push_back(arg.substr(7));
        } else {
            // "--prefs" lands here, as it neither equals "--pref" nor starts with "--pref=", and
            // goes to the engine's parser like the other settings.
            rest.push_back(arg);
        }
    }

    parsed.command = eng::ParseCommandLine(tables, rest);
    if (parsed.command.action != eng::ParsedCommandLine::Action::Run) {
        return parsed;
    }
    // This refers into parsed.command, so assigning a Failure to the command replaces what it
    // reads. Hence the return right after each such assignment below.
    const eng::SettingValues& values = parsed.command.values;

    // The environment's one pair comes before the command line's.
    if (values.Source("pref") == eng::SettingSource::Environment) {
        // With a=1 in the file, a=2 from the environment and --pref a=3, the list ends up as 1, 2,
        // 3 and the last one applied is 3.
        pairs.insert(pairs.begin(), values.Text("pref"));
    }
    if (const std::string file = values.Text("prefs"); !file.empty()) {
        std::string error;
        auto fromFile = ReadPrefsFile(file, error);
        if (!fromFile) {
            parsed.command = Failure(error);
            return parsed;
        }
        // The file's members must enter the list before the pairs, or a --pref of the same key
        // would be overwritten by the file.
        parsed.options.prefs = std::move(*fromFile);
    }
    for (const std::string& pair : pairs) {
        auto pref = ParsePrefOverride(pair);
        if (!pref) {
            // The pairs before the malformed one are already in options.prefs, so a caller has to
            // look at the command's action before using the options.
            parsed.command = Failure(
                fmt::format("malformed preference '{}' for --pref; expected KEY=VALUE", pair));
            return parsed;
        }
        parsed.options.prefs.push_back(std::move(*pref));
    }

    parsed.options.verbose = values.Switch("verbose");
    parsed.options.matchTiming = values.Switch("match-timing");
    parsed.options.bootScene = values.Text("boot-scene");
    if (parsed.options.bootScene.empty()) {
        parsed.command = Failure("an empty name for --boot-scene");
        return parsed;
    }

    // Emptiness is the test, so a script setting given as an empty string counts as not given and
    // selects the default path.
    parsed.options.scriptGiven = !values.Text("script").empty();
    parsed.options.script =
        parsed.options.scriptGiven ? values.Text("script") : DefaultScriptPath();
    return parsed;
}

}  // namespace ferrowick
