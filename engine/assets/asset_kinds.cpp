/*
 * Maps a content file's name to the rule for packaging it, and cuts names into base and extension.
 * It looks at the name alone, never at the file's content.
 */
#include "engine/assets/asset_kinds.h"

#include <cctype>

namespace eng {

const std::vector<AssetKindRule>& AssetKindTable() {
    static const std::vector<AssetKindRule> table = {
        {".scene.json", "scene", true, true},
        {".template.json", "template", true, true},
        {".asset.json", "data", true, false},
        {".txt", "text", false, false},
        {".bytes", "text", false, false},
        {".wav", "audio", false, false},
        {".mixer.json", "mixer", true, false},
        {".mesh.json", "mesh", true, false},
        {".png", "texture", false, false},
        {".atlas.json", "atlas", true, false},
        {".sprite.json", "sprite", true, false},
        {".animclip.json", "animclip", true, false},
        {".animgraph.json", "animgraph", true, false},
    };
    return table;
}

// The name must be longer than the suffix, so a file called just ".txt" has no rule. Matching is
// case-sensitive: "a.PNG" finds none.
const AssetKindRule* FindAssetKindRule(std::string_view fileName) {
    const AssetKindRule* best = nullptr;
    for (const auto& rule : AssetKindTable()) {
        if (fileName.size() > rule.suffix.size() && fileName.ends_with(rule.suffix) &&
            (best == nullptr || rule.suffix.size() > best->suffix.size())) {
            best = &rule;
        }
    }
    return best;
}

bool IsSkippedContentFile(std::string_view fileName) {
    return fileName.ends_with(".md");
}

// Cuts at the first dot, so "v1.2.png" gives "v1"; without a dot the whole name stays.
std::string StripExtensions(std::string_view fileName) {
    return std::string(fileName.substr(0, fileName.find('.')));
}

std::string LastExtension(std::string_view fileName) {
    auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return "";
    }
    std::string ext(fileName.substr(dot + 1));
    for (auto& c : ext) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

}  // namespace eng
