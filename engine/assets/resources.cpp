/*
 * Serves named assets synchronously from an index that is read on the first query, either from a
 * built resources.json or by running the package builder over the content folder. A load goes from
 * name to index entry to file bytes, which must match the entry's size and hash before a loader
 * turns them into an object kept in the cache. The static functions at the end reach the store
 * through the current engine's asset system, so they need a running engine.
 */
#include "engine/assets/resources.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/assets/asset_system.h"
#include "engine/assets/json_text.h"
#include "engine/assets/sha256.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace eng {

ResourceStore::ResourceStore(std::filesystem::path appData, std::filesystem::path contentDir,
                             bool fromContent, std::vector<std::filesystem::path> contentExtras)
    : appData_(std::move(appData)),
      contentDir_(std::move(contentDir)),
      fromContent_(fromContent),
      contentExtras_(std::move(contentExtras)) {}

bool ResourceStore::EnsureIndex() {
    if (indexRead_) {
        return indexOk_;
    }
    // Set before the work starts, so a failure is remembered too: later calls return false without
    // reading or logging again.
    indexRead_ = true;
    if (fromContent_) {
        auto result = BuildPackage({contentDir_, contentExtras_});
        if (!result.ok) {
            LogError(fmt::format("resources: {}", result.error));
            return false;
        }
        for (const auto& r : result.build.resources) {
            index_[r.name] = r;
        }
        // Maps the built file name to its source path, because in this mode Load reads the source
        // file directly.
        for (const auto& f : result.build.resourceFiles) {
            sources_[f.file] = f.source;
        }
        return indexOk_ = true;
    }
    auto file = appData_ / "Resources" / "resources.json";
    auto text = ReadFileBytes(file);
    std::string error;
    // A missing file and a parse failure both leave no JSON; the message below tells them apart by
    // whether text was read.
    auto json = text ? ParseJsonText(*text, &error) : std::nullopt;
    if (!json || !json->is_object() || !json->contains("resources") ||
        !(*json)["resources"].is_array()) {
        LogError(fmt::format("resources: {} {}", text ? "malformed index" : "missing index",
                             file.generic_string()));
        return false;
    }
    for (const auto& item : (*json)["resources"]) {
        ResourceEntry r;
        // A missing key or a value of the wrong type throws, so one handler covers every field.
        try {
            r.name = item.at("name").get<std::string>();
            r.kind = item.at("kind").get<std::string>();
            r.file = item.at("file").get<std::string>();
            r.size = item.at("size").get<std::uint64_t>();
            r.sha256 = item.at("sha256").get<std::string>();
        } catch (const nlohmann::json::exception& e) {
            LogError(
                fmt::format("resources: malformed index {}: {}", file.generic_string(), e.what()));
            // One bad entry rejects the whole index, including the entries already taken, so a
            // partial set is not served.
            index_.clear();
            return false;
        }
        // Load joins this name to the files folder, so it is checked before the entry gets into
        // the index.
        if (!IsValidPackageFileName(r.file)) {
            LogError(fmt::format("resources: {}: malformed file name", r.name));
            index_.clear();
            return false;
        }
        // When a name is repeated, the later entry replaces the earlier one.
        index_[r.name] = r;
    }
    return indexOk_ = true;
}

bool ResourceStore::Contains(std::string_view name) {
    return EnsureIndex() && index_.find(name) != index_.end();
}

std::vector<std::string> ResourceStore::Names() {
    std::vector<std::string> out;
    if (EnsureIndex()) {
        for (const auto& [name, entry] : index_) {
            out.push_back(name);
        }
    }
    return out;
}

// An unknown name returns empty without logging, while read, hash, loader and type failures log
// first. A null type accepts whatever the entry holds.
AssetObject ResourceStore::Load(std::string_view name, const std::type_info* type) {
    if (!EnsureIndex()) {
        return {};
    }
    auto it = index_.find(name);
    if (it == index_.end()) {
        return {};
    }
    const auto& entry = it->second;
    AssetObject object;
    // A cached object skips the file read and the hash, but still goes through the type check
    // below.
    if (auto cached = cache_.find(name); cached != cache_.end()) {
        object = cached->second;
    } else {
        auto path =
            fromContent_ ? sources_[entry.file] : appData_ / "Resources" / "files" / entry.file;
        auto bytes = ReadFileBytes(path);
        if (!bytes) {
            LogError(
                fmt::format("resource {}: missing file {}", entry.name, path.generic_string()));
            return {};
        }
        // Size is compared first, so a file of the wrong length is refused without hashing it.
        if (bytes->size() != entry.size || Sha256Hex(*bytes) != entry.sha256) {
            LogError(fmt::format("resource {}: {} mismatch", entry.name,
                                 bytes->size() != entry.size ? "size" : "hash"));
            return {};
        }
        std::string error;
        if (!LoadAssetObject(entry.kind, "resource " + entry.name, std::move(*bytes), &object,
                             &error)) {
            LogError(error);
            return {};
        }
        // Cached before the type check: a request for the wrong type fails but leaves the object
        // here, and a later request for the right one needs no read.
        cache_.emplace(entry.name, object);
    }
    if (type != nullptr && (object.type == nullptr || *object.type != *type)) {
        LogError(fmt::format("resource {} is a {} asset, not the requested type", entry.name,
                             entry.kind));
        return {};
    }
    return object;
}

// Finds the entry by pointer identity and drops only the cache's reference. Other holders keep the
// object alive, and the next Load of that name reads the file again.
void ResourceStore::Unload(const std::shared_ptr<const void>& object) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->second.value == object) {
            cache_.erase(it);
            return;
        }
    }
}

namespace {
AssetSystem& EngineAssets() {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        throw std::logic_error("resources need a running engine");
    return engine->Assets();
}
}  // namespace

AssetObject Resources::LoadObject(std::string_view name, const std::type_info* type) {
    return EngineAssets().GetResources().Load(name, type);
}

void Resources::Unload(const std::shared_ptr<const void>& object) {
    EngineAssets().GetResources().Unload(object);
}

void Resources::UseContentFolder(bool fromContent) {
    EngineAssets().UseResourcesFromContent(fromContent);
}

}  // namespace eng
