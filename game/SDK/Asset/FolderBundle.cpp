/*
 * Turns a package folder into a source of templates and texts. The opener looks for manifest.json,
 * parses it and hands the folder with its manifest to a new bundle. Each load then finds its entry
 * in the manifest, requires the matching kind and reads the file through one checking step.
 * Templates are kept by key after the first load, while a text is read and hashed again on each
 * call. Once closed, a bundle answers both loads with nothing.
 */
#include "SDK/Asset/FolderBundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/asset_handle.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/sha256.h"
#include "engine/log/log.h"

namespace fs = std::filesystem;

namespace GameBase {
namespace {

// Binary mode keeps the bytes as stored, which the hash check relies on. A file that opens but is
// empty gives an empty string, not nullopt.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

FolderBundle::FolderBundle(std::string folder, eng::Manifest manifest)
    : folder_(std::move(folder)), manifest_(std::move(manifest)) {}

// The name is checked before it joins the path, because fs::path's "/" drops the left side when
// the right side is absolute.
std::optional<std::string> FolderBundle::ReadChecked(const eng::AssetEntry& entry) {
    if (!eng::IsValidPackageFileName(entry.file)) {
        eng::LogError("bundle " + folder_ + ": bad file name for " + entry.address);
        return std::nullopt;
    }
    auto bytes = ReadFile(fs::path(folder_) / "files" / entry.file);
    if (!bytes) {
        eng::LogError("bundle " + folder_ + ": missing file of " + entry.address);
        return std::nullopt;
    }
    // The digests are compared as text, so the manifest must spell them exactly as Sha256Hex does.
    if (eng::Sha256Hex(*bytes) != entry.sha256) {
        eng::LogError("bundle " + folder_ + ": " + entry.address + " fails its SHA-256 check");
        return std::nullopt;
    }
    return bytes;
}

// A closed bundle, an unknown key or an entry of another kind gives null without a log line; read
// and parse failures are logged.
std::shared_ptr<const PoolTemplate> FolderBundle::LoadTemplate(const std::string& key) {
    if (!open_) {
        return nullptr;
    }
    if (auto it = templates_.find(key); it != templates_.end()) {
        return it->second;
    }
    const eng::AssetEntry* entry = manifest_.Find(key);
    if (entry == nullptr || entry->kind != "template") {
        return nullptr;
    }
    auto bytes = ReadChecked(*entry);
    if (!bytes) {
        return nullptr;
    }
    eng::AssetObject object;
    std::string error;
    if (!eng::LoadAssetObject(entry->kind, entry->address, std::move(*bytes), &object, &error)) {
        eng::LogError("bundle " + folder_ + ": " + error);
        return nullptr;
    }
    std::shared_ptr<const eng::ObjectTreeAsset> tree = object.As<eng::ObjectTreeAsset>();
    if (!tree) {
        return nullptr;
    }
    auto tmpl = std::make_shared<PoolTemplate>();
    tmpl->name = entry->address;
    // The lambda shares ownership of the tree, so a template can still build objects after its
    // bundle is closed or destroyed.
    tmpl->instantiate = [tree](eng::World&) -> eng::GameObject* {
        eng::TreeBuildResult built = eng::BuildObjectTree(*tree, nullptr, true, {});
        if (!built.ok || built.roots.empty()) {
            eng::LogError(built.error);
            return nullptr;
        }
        return built.roots.front();
    };
    // Stored only after everything succeeded, so a failed load is tried afresh on the next call.
    templates_[key] = tmpl;
    return tmpl;
}

std::optional<std::string> FolderBundle::LoadText(const std::string& key) {
    if (!open_) {
        return std::nullopt;
    }
    const eng::AssetEntry* entry = manifest_.Find(key);
    if (entry == nullptr || entry->kind != "text") {
        return std::nullopt;
    }
    return ReadChecked(*entry);
}

// Nothing sets open_ back to true; using the folder again takes a new bundle from the opener.
void FolderBundle::Close(bool unloadAllLoadedObjects) {
    open_ = false;
    if (unloadAllLoadedObjects) {
        templates_.clear();
    }
}

bool FolderBundleOpener::Exists(const std::string& fullPath) {
    std::error_code ec;
    // The error_code overload makes a file system error count as "does not exist" instead of
    // throwing.
    return fs::is_regular_file(fs::path(fullPath) / "manifest.json", ec);
}

std::unique_ptr<IAssetBundle> FolderBundleOpener::Open(const std::string& fullPath) {
    auto text = ReadFile(fs::path(fullPath) / "manifest.json");
    if (!text) {
        eng::LogError("bundle " + fullPath + ": no manifest.json");
        return nullptr;
    }
    // The last path segment serves as the package name: "data/ui" gives "ui", while a trailing
    // slash would give an empty name.
    const std::string name = fs::path(fullPath).filename().string();
    eng::ManifestReadResult read = eng::ReadManifest(*text, name);
    if (!read.manifest) {
        eng::LogError("bundle " + fullPath + ": " + read.error);
        return nullptr;
    }
    return std::make_unique<FolderBundle>(fullPath, std::move(*read.manifest));
}

}  // namespace GameBase
