/*
 * Owns the packages and the HTTP client, and advances asset work once a frame through Update:
 * deferred calls, then transfers, then tickers, then operations. Each queue is moved or copied
 * before it runs, so work may queue more work without disturbing the loop. Built-in scenes are
 * found through a list read on first need, either from the content folder or from the built data;
 * their files are checked and parsed at once, while the switch waits for a ticker. End-of-frame
 * and after-destruction work have their own entry points, outside Update.
 */
#include "engine/assets/asset_system.h"

#include <fmt/format.h>

#include "engine/assets/asset_handle.h"
#include "engine/assets/json_text.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/sha256.h"
#include "engine/log/log.h"

namespace eng {

AssetSystem::AssetSystem() = default;

AssetSystem::~AssetSystem() {
    // Transfers end before the packages their callbacks name.
    http_.reset();
    operations_.clear();
    deferred_.clear();
    tickers_.clear();
    packages_.clear();
}

// A repeated call keeps the existing client and its transfers. Until the first call, Update has no
// client to pump.
void AssetSystem::Initialize() {
    if (!http_) {
        http_ = std::make_unique<HttpClient>();
    }
    initialized_ = true;
}

// A taken name is logged and answered with the existing package, so the caller gets a usable
// reference either way. Packages are held by pointer, so adding others does not move them.
Package& AssetSystem::CreatePackage(const std::string& name) {
    if (auto it = packages_.find(name); it != packages_.end()) {
        LogError(fmt::format("package {} already exists", name));
        return *it->second;
    }
    auto package = std::make_shared<Package>(*this, name);
    auto& ref = *package;
    packages_.emplace(name, std::move(package));
    return ref;
}

Package* AssetSystem::GetPackage(std::string_view name) const {
    auto it = packages_.find(name);
    return it == packages_.end() ? nullptr : it->second.get();
}

void AssetSystem::SetDefaultPackage(Package& package) {
    default_ = &package;
}

// Only an operation with status None is accepted, which keeps one from entering the list twice. It
// is listed before it starts; Update drops it once it is done.
void AssetSystem::StartOperation(const std::shared_ptr<GameOperation>& operation) {
    if (!operation || operation->Status() != OperationStatus::None) {
        LogError("StartOperation: the operation was already started");
        return;
    }
    operations_.push_back(operation);
    operation->StartByAssets();
}

ResourceStore& AssetSystem::GetResources() {
    if (!resources_) {
        resources_ = std::make_unique<ResourceStore>(
            folders_.appData,
            folders_.content.empty() ? std::filesystem::path(kSourceContentFolder)
                                     : folders_.content,
            resourcesFromContent_, folders_.contentExtras);
    }
    return *resources_;
}

// The store and the scene list both depend on the source, so a change drops them and the next use
// reads them anew. References taken from GetResources before the change no longer hold.
void AssetSystem::UseResourcesFromContent(bool fromContent) {
    if (fromContent != resourcesFromContent_) {
        resourcesFromContent_ = fromContent;
        resources_.reset();
        sceneListRead_ = false;
        scenes_.clear();
        sceneSources_.clear();
    }
}

void AssetSystem::Defer(std::function<void()> work) {
    deferred_.push_back(std::move(work));
}

void AssetSystem::AddTicker(std::function<bool()> tick) {
    tickers_.push_back(std::move(tick));
}

// Work queued while this runs lands in the emptied list and waits for the next call.
void AssetSystem::RunEndOfFrame() {
    auto work = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& w : work) {
        w();
    }
}

void AssetSystem::RunAfterDestruction() {
    auto work = std::move(afterDestruction_);
    afterDestruction_.clear();
    for (auto& w : work) {
        w();
    }
}

// Both kinds of listener draw ids from one counter, so an id names one listener across the two
// maps and UnsubscribeScene can erase it from both without knowing its kind.
int AssetSystem::SubscribeSceneLoaded(std::function<void(const std::string&)> callback) {
    sceneLoaded_[nextSceneListener_] = std::move(callback);
    return nextSceneListener_++;
}

int AssetSystem::SubscribeSceneUnloaded(
    std::function<void(const std::vector<std::string>&)> callback) {
    sceneUnloaded_[nextSceneListener_] = std::move(callback);
    return nextSceneListener_++;
}

void AssetSystem::UnsubscribeScene(int id) {
    sceneLoaded_.erase(id);
    sceneUnloaded_.erase(id);
}

void AssetSystem::NotifySceneLoaded(const std::string& scene) {
    // A copy: listeners may subscribe or unsubscribe while being called.
    auto listeners = sceneLoaded_;
    for (auto& [id, fn] : listeners) {
        // Skips a listener that an earlier one unsubscribed during this round; one added during it
        // is not in the copy and waits for the next event.
        if (sceneLoaded_.contains(id)) {
            fn(scene);
        }
    }
}

void AssetSystem::NotifySceneUnloaded(const std::vector<std::string>& scenes) {
    auto listeners = sceneUnloaded_;
    for (auto& [id, fn] : listeners) {
        if (sceneUnloaded_.contains(id)) {
            fn(scenes);
        }
    }
}

// Success is remembered, failure is not, so a later call tries again. Entries read before a
// failure are cleared, or that retry would list them twice.
bool AssetSystem::ReadSceneList() {
    if (sceneListRead_) {
        return true;
    }
    auto content =
        folders_.content.empty() ? std::filesystem::path(kSourceContentFolder) : folders_.content;
    if (resourcesFromContent_) {
        auto result = BuildPackage({content, folders_.contentExtras});
        if (!result.ok) {
            LogError("scenes: " + result.error);
            return false;
        }
        scenes_ = result.build.scenes;
        for (const auto& f : result.build.sceneFiles) {
            sceneSources_[f.file] = f.source;
        }
    } else {
        auto file = folders_.appData / "Scenes" / "scenes.json";
        auto text = ReadFileBytes(file);
        std::string error;
        auto json = text ? ParseJsonText(*text, &error) : std::nullopt;
        if (!json || !json->is_object() || !json->contains("scenes") ||
            !(*json)["scenes"].is_array()) {
            LogError(fmt::format("scenes: {} {}",
                                 text ? "malformed build list" : "missing build list",
                                 file.generic_string()));
            return false;
        }
        for (const auto& item : (*json)["scenes"]) {
            SceneEntry e;
            // The at calls throw for a missing key and get throws for a wrong type, so one handler
            // covers both.
            try {
                e.name = item.at("name").get<std::string>();
                e.file = item.at("file").get<std::string>();
                e.size = item.at("size").get<std::uint64_t>();
                e.sha256 = item.at("sha256").get<std::string>();
            } catch (const nlohmann::json::exception& ex) {
                LogError(fmt::format("scenes: malformed build list: {}", ex.what()));
                scenes_.clear();
                return false;
            }
            // The name becomes part of a path below, so it has to pass the package file name rule
            // first.
            if (!IsValidPackageFileName(e.file)) {
                LogError("scenes: malformed file name of " + e.name);
                scenes_.clear();
                return false;
            }
            sceneSources_[e.file] = folders_.appData / "Scenes" / "files" / e.file;
            scenes_.push_back(e);
        }
    }
    sceneListRead_ = true;
    return true;
}

std::vector<std::string> AssetSystem::BuiltInSceneNames() {
    std::vector<std::string> names;
    if (ReadSceneList()) {
        for (const auto& s : scenes_) {
            names.push_back(s.name);
        }
    }
    return names;
}

// The loop runs to the end, so of several scenes with one name the last is taken.
std::shared_ptr<SceneHandle> AssetSystem::LoadBuiltInSceneAsync(std::string_view name) {
    const SceneEntry* entry = nullptr;
    if (ReadSceneList()) {
        for (const auto& s : scenes_) {
            if (s.name == name) {
                entry = &s;
            }
        }
    }
    return LoadBuiltIn(entry, fmt::format("built-in scene not found: {}", name));
}

std::shared_ptr<SceneHandle> AssetSystem::LoadBuiltInSceneAsync(int buildIndex) {
    const SceneEntry* entry = nullptr;
    // The list is read first, since the size checked here is only known afterwards.
    if (ReadSceneList() && buildIndex >= 0 && buildIndex < static_cast<int>(scenes_.size())) {
        entry = &scenes_[static_cast<std::size_t>(buildIndex)];
    }
    return LoadBuiltIn(entry, fmt::format("built-in scene not found: index {}", buildIndex));
}

// Reads, checks and parses the file before returning, then spreads the rest over later frames. A
// null entry fails with the text in missing.
std::shared_ptr<SceneHandle> AssetSystem::LoadBuiltIn(const SceneEntry* entry,
                                                      std::string missing) {
    auto handle = std::make_shared<SceneHandle>();
    handle->MarkProcessing();
    std::shared_ptr<const ObjectTreeAsset> tree;
    std::string error = missing;
    if (entry != nullptr) {
        auto bytes = ReadFileBytes(sceneSources_[entry->file]);
        AssetObject object;
        if (!bytes) {
            error = "scene " + entry->name + ": missing file";
        } else if (bytes->size() != entry->size || Sha256Hex(*bytes) != entry->sha256) {
            error = "scene " + entry->name + ": hash mismatch";
        } else if (LoadAssetObject("scene", "scene " + entry->name, std::move(*bytes), &object,
                                   &error)) {
            tree = object.As<ObjectTreeAsset>();
        }
    }
    if (!tree) {
        LogError(error);
        // Failing in deferred work hands the caller the handle before it fails, so the caller can
        // still attach to it.
        Defer([handle, error] { handle->MarkFailed(error); });
        return handle;
    }
    handle->sceneName_ = entry->name;
    auto frames = std::make_shared<int>(0);
    // With loadFrames_ at 2 the ticks report 0.3 and 0.6, and the third sets 0.9 and starts the
    // switch; at 0 the first tick does so. The count sits behind a pointer because the lambda
    // cannot change its own captures.
    AddTicker([this, handle, frames, tree] {
        if (++*frames <= loadFrames_) {
            handle->SetProgress(0.9f * static_cast<float>(*frames) /
                                static_cast<float>(loadFrames_ + 1));
            return false;
        }
        handle->SetProgress(0.9f);
        // The captured tree keeps the parsed scene alive until the build runs. Its templates and
        // assets are looked up in Resources, as a built-in scene has no package dependencies to
        // search.
        SceneLoader::Switch(*this, handle, [tree] {
            TreeResolver resolver;
            resolver.templateOf = [](const std::string& name) {
                return Resources::Load<ObjectTreeAsset>(name);
            };
            resolver.assetOf = [](const std::string& name) -> std::optional<AssetObject> {
                auto object = Resources::LoadObject(name);
                if (!object.value) {
                    return std::nullopt;
                }
                return object;
            };
            return BuildObjectTree(*tree, nullptr, true, resolver);
        });
        return true;
    });
    return handle;
}

// Operations started by deferred work or a ticker join the list before it is copied, so they get
// their first update in this same frame.
void AssetSystem::Update() {
    ++frame_;
    auto work = std::move(deferred_);
    deferred_.clear();
    for (auto& w : work) {
        w();
    }
    if (http_) {
        http_->Pump();
    }
    // A ticker that returns false is put back for the next frame; one added by a running ticker is
    // also first called then.
    auto tickers = std::move(tickers_);
    tickers_.clear();
    for (auto& t : tickers) {
        if (!t()) {
            tickers_.push_back(std::move(t));
        }
    }
    // Operations added while updating get their first update next frame.
    auto running = operations_;
    // The copy shares ownership, so an operation outlives its own update. One that throws is
    // logged and stays listed until it is done, and the others still run.
    for (auto& op : running) {
        try {
            op->UpdateByAssets();
        } catch (const std::exception& e) {
            LogException(e);
        }
    }
    std::erase_if(operations_, [](const auto& op) { return op->IsDone(); });
}

}  // namespace eng
