#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// How the package builder treats a file, chosen by the longest matching name suffix.
struct AssetKindRule {
    std::string suffix;       // ".template.json"
    std::string kind;         // "template"
    bool json = false;        // the file must parse as JSON
    bool objectTree = false;  // a scene or template: ids and references are checked
};

// The builder's kind table. A kind the builder knows but no loader reads would be packaged and
// then fail at its first load, so a new kind takes a row here and a loader in the loader registry.
const std::vector<AssetKindRule>& AssetKindTable();

// The rule for a file name, or none for an unknown extension.
const AssetKindRule* FindAssetKindRule(std::string_view fileName);
// Documentation beside the data, never packaged.
bool IsSkippedContentFile(std::string_view fileName);

// File name without any extension ("Main.atlas.json" -> "Main").
std::string StripExtensions(std::string_view fileName);
// Lowercased last extension without the dot ("json"), or "" when there is none.
std::string LastExtension(std::string_view fileName);

}  // namespace eng
