// Turns the content folders into the installed package, resources and built-in scene list.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/json_text.h"
#include "engine/assets/package_builder.h"
#include "engine/core/type_registry.h"
#include "game/content_checks.h"
#include "game/register_game_types.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: package-builder --content DIR --out DATA_DIR [--input DIR]...\n"
                 "                       [--depfile FILE --stamp FILE]\n");
    return 2;
}

std::string EscapeDep(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') {
            out.push_back('\\');
        } else if (c == '$') {
            out.push_back('$');
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    eng::PackageBuildOptions options;
    fs::path out;
    fs::path depfile;
    fs::path stamp;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Each option takes a value, so an argument in last place is refused before its name is
        // looked at. The `++i` in the branches below consumes that value.
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--content") {
            options.contentDir = argv[++i];
        } else if (arg == "--input") {
            options.extraDirs.emplace_back(argv[++i]);
        } else if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--depfile") {
            depfile = argv[++i];
        } else if (arg == "--stamp") {
            stamp = argv[++i];
        } else {
            return Usage();
        }
    }
    // The inequality is true when just one of the two is given. The dependency file names the
    // stamp as its target, so they come as a pair or not at all.
    if (options.contentDir.empty() || out.empty() || depfile.empty() != stamp.empty()) {
        return Usage();
    }
    // The game's types, as the game registers them at start-up: timelines name its tracks.
    eng::TypeRegistry types;
    // Registration comes first because the checks are handed this registry, and the checks must be
    // in `options` before BuildPackage receives it.
    RegisterGameTypes(types);
    AddGameDataChecks(options, types);
    auto result = eng::BuildPackage(options);
    if (!result.ok) {
        std::fprintf(stderr, "package-builder: %s\n", result.error.c_str());
        return 1;
    }
    // An empty string means success here; other text is the message to print.
    if (auto error = eng::WritePackageBuild(result.build, out); !error.empty()) {
        std::fprintf(stderr, "package-builder: %s\n", error.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        // One rule with the stamp as target and each build input as a prerequisite on its own
        // continued line. Absolute paths make it independent of the working directory, and
        // generic_string gives forward slashes on Windows, so separators need no escaping.
        std::string text = EscapeDep(fs::absolute(stamp).generic_string()) + ":";
        for (const auto& input : result.build.inputs) {
            text += " \\\n  " + EscapeDep(fs::absolute(input).generic_string());
        }
        text += "\n";
        // The `||` fixes the order: if the dependency file cannot be written, the stamp is left
        // untouched and does not mark the step as done.
        if (!eng::WriteFileIfChanged(depfile, text) || !eng::WriteFileAtomically(stamp, "")) {
            std::fprintf(stderr, "package-builder: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    std::printf("package %s: version %s, %zu assets, %zu resources, %zu scenes\n",
                result.build.manifest.Package().c_str(), result.build.manifest.Version().c_str(),
                result.build.manifest.Assets().size(), result.build.resources.size(),
                result.build.scenes.size());
    return 0;
}
