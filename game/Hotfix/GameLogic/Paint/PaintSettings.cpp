/*
 * Declares the dump setting, keeps the chosen folder for the whole process, and writes the
 * surfaces' textures on request. The setting's value does not reach the stored folder by itself:
 * SetPaintDumpFolder has to be called with it.
 */
#include "Hotfix/GameLogic/Paint/PaintSettings.h"

#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

int& MatchNumber() {
    static int n = 0;
    return n;
}

}  // namespace

eng::SettingsTable PaintSettingsTable() {
    eng::SettingsTable table;
    table.domain = "paint";
    eng::SettingSpec dump;
    dump.name = "paint-dump";
    dump.kind = eng::SettingKind::Path;
    dump.defaultValue = "";
    dump.description =
        "Write every paint surface's textures as PNG into this folder at the end of each match";
    dump.defaultShown = "none";
    table.settings.push_back(dump);
    return table;
}

void SetPaintDumpFolder(std::filesystem::path folder) {
    Folder() = std::move(folder);
}

const std::filesystem::path& PaintDumpFolder() {
    return Folder();
}

std::filesystem::path DumpPaintSurfaces(const std::filesystem::path& folder,
                                        const std::vector<const Paintable*>& surfaces) {
    // Returning before the counter moves means that a call with nothing to dump uses up no number.
    if (folder.empty() || surfaces.empty())
        return {};
    // The number is padded to at least two digits: the third dump goes to match_03, the hundredth
    // to match_100. It is taken before the folder is created, so a failed creation leaves a gap.
    const std::filesystem::path match = folder / fmt::format("match_{:02}", ++MatchNumber());
    std::error_code ec;
    std::filesystem::create_directories(match, ec);
    if (ec) {
        eng::LogError("[PaintManager] paint dump: cannot create " + match.string() + ": " +
                      ec.message());
        return {};
    }
    bool any = false;
    // A surface that fails is logged and the loop goes on, so one bad surface does not cost the
    // others their files.
    for (const Paintable* s : surfaces) {
        std::string error;
        if (s == nullptr)
            continue;
        // File names come from the surface's integer id only, never from text in data.
        if (!s->DumpPng(match, error))
            eng::LogError("[PaintManager] paint dump: " + error);
        else
            any = true;
    }
    return any ? match : std::filesystem::path();
}

}  // namespace Marrowfen::Quillory
