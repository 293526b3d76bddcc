/*
 * Loads assets and scenes from a package, with one shared record per address that is kept only
 * through weak references. A load request looks up its manifest entry, acquires the asset together
 * with its dependencies, and gets a ticker that polls the record until the handle can be
 * completed. Dependencies finish before the asset that names them reads its own bytes, and a
 * failure travels upwards through the stored error. Scene loads go one step further: the old
 * scenes are replaced at the end of the frame, and the new tree is built after the destruction
 * phase.
 */
#include <fmt/format.h>

#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {

std::shared_ptr<LoadedAsset> Package::FindLoaded(const std::string& address) const {
    // An address that was never loaded and one whose record has expired both give null, so callers
    // need only one check.
    auto it = loaded_.find(address);
    return it == loaded_.end() ? nullptr : it->second.lock();
}

void Package::RememberLoaded(const std::string& address,
                             const std::shared_ptr<LoadedAsset>& asset) {
    // Overwrites an expired record left under the same address. The map holds a weak reference, so
    // handles and dependent assets decide how long the asset lives.
    loaded_[address] = asset;
}

std::size_t Package::LoadedCount() const {
    std::size_t n = 0;
    for (const auto& [address, weak] : loaded_) {
        // Expired records stay in the map, so its size would overstate the count. Records still
        // loading or already failed are counted while something holds them.
        n += weak.expired() ? 0 : 1;
    }
    return n;
}

bool Package::IsLoaded(std::string_view address) const {
    auto it = loaded_.find(std::string(address));
    // True from the moment a load starts, because the record is stored before any bytes are read.
    // It does not mean the load succeeded.
    return it != loaded_.end() && !it->second.expired();
}

namespace {

// Turns an entry's bytes into its object; loaders of kinds that name other assets find them
// among the asset's loaded dependencies.
bool LoadEntry(const AssetEntry& entry, std::string bytes, const LoadedAsset& asset,
               AssetObject* out, std::string* error) {
    const AssetDependencies deps = [&asset](const std::string& address) -> const AssetObject* {
        // Searches direct dependencies only. One that failed, or was never acquired, comes back as
        // null.
        for (const auto& dep : asset.deps) {
            if (dep->address == address && dep->ok) {
                return &dep->object;
            }
        }
        return nullptr;
    };
    return LoadAssetObject(entry.kind, entry.path, std::move(bytes), out, error, deps);
}

// Starts (or joins) the load of one manifest asset and its dependencies.
std::shared_ptr<LoadedAsset> Acquire(Package& package, const AssetEntry& entry, int depth) {
    // Joins a load in progress or reuses a finished one, including a failed one that is still
    // held.
    if (auto existing = package.FindLoaded(entry.address)) {
        return existing;
    }
    auto asset = std::make_shared<LoadedAsset>();
    asset->address = entry.address;
    package.RememberLoaded(entry.address, asset);
    // A requested asset starts at depth 0, so levels 0 to 64 proceed and a chain reaching depth 65
    // fails there. That record is already done, so its parent does not wait for it and picks up
    // the error when its own read runs.
    if (depth > 64) {
        asset->Finish(false, fmt::format("package {}: {}: dependencies nest too deep",
                                         package.Name(), entry.address));
        return asset;
    }
    const auto* manifest = package.ActiveManifest();
    for (const auto& dep : entry.deps) {
        const auto* depEntry = manifest->Find(dep);
        // A dependency missing from the manifest is skipped here; a loader that asks for it gets
        // null.
        if (depEntry != nullptr) {
            asset->deps.push_back(Acquire(package, *depEntry, depth + 1));
        }
    }
    // The callbacks hold the asset weakly, so a pending read does not keep it alive. Once the last
    // owner lets go, the remaining steps return without doing anything.
    std::weak_ptr<LoadedAsset> weak = asset;
    auto read = [&package, entry, weak, name = package.Name()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        for (const auto& dep : self->deps) {
            // The dependency's error is passed on unchanged, so the message names the asset that
            // actually failed.
            if (dep->done && !dep->ok) {
                return self->Finish(false, dep->error);
            }
        }
        package.ReadAssetBytes(
            entry, [weak, entry, name](std::optional<std::string> bytes, std::string error) {
                // Locked again because the asset may have been dropped while its bytes were being
                // read.
                auto self2 = weak.lock();
                if (!self2) {
                    return;
                }
                if (!bytes) {
                    return self2->Finish(false, error);
                }
                AssetObject object;
                std::string loadError;
                if (!LoadEntry(entry, std::move(*bytes), *self2, &object, &loadError)) {
                    return self2->Finish(false, fmt::format("package {}: {}", name, loadError));
                }
                // The object must be in place before Finish, since dependents read it once the
                // asset is marked done and ok.
                self2->object = std::move(object);
                self2->Finish(true, "");
            });
    };
    // Read once every dependency is done.
    auto remaining = std::make_shared<int>(0);
    // With three dependencies of which one is done, the count reaches 2, and the second waiter to
    // fire starts the read.
    for (const auto& dep : asset->deps) {
        if (!dep->done) {
            ++*remaining;
            dep->waiters.push_back([remaining, read] {
                if (--*remaining == 0) {
                    read();
                }
            });
        }
    }
    if (*remaining == 0) {
        package.System().Defer(read);
    }
    return asset;
}

}  // namespace

std::shared_ptr<AssetHandle> Package::Load(std::string_view location, const std::type_info* type) {
    auto handle = std::make_shared<AssetHandle>();
    handle->MarkProcessing();
    handle->wanted_ = type;
    const AssetEntry* entry = manifest_ ? manifest_->Find(location) : nullptr;
    if (!IsInitialized() || entry == nullptr) {
        auto error = !IsInitialized() ? fmt::format("package {} is not initialised", name_)
                                      : fmt::format("location not found: {}", location);
        LogError(error);
        system_->Defer([handle, error] { handle->MarkFailed(error); });
        return handle;
    }
    handle->asset_ = Acquire(*this, *entry, 0);
    std::weak_ptr<AssetHandle> weak = handle;
    auto* system = system_;
    // The ticker holds the handle weakly, so dropping the handle ends the polling. Returning true
    // means finished, false means call again.
    system_->AddTicker([weak, system] {
        auto h = weak.lock();
        if (!h || h->IsDone()) {
            return true;
        }
        if (h->released_ || !h->asset_) {
            h->MarkFailed("released");
            return true;
        }
        int frames = system->LoadFrames();
        ++h->heldFrames_;
        if (h->heldFrames_ <= frames) {
            h->SetProgress(static_cast<float>(h->heldFrames_) / static_cast<float>(frames + 1));
            return false;
        }
        if (!h->asset_->done) {
            return false;
        }
        if (!h->asset_->ok) {
            h->MarkFailed(h->asset_->error);
        } else if (h->wanted_ != nullptr && h->asset_->object.type != nullptr &&
                   !h->asset_->object.Is(*h->wanted_)) {
            // Reached only when both types are known. A request without a type, or an object that
            // carries none, succeeds unchecked.
            h->MarkFailed(fmt::format("{} is not of the requested type", h->asset_->address));
        } else {
            h->MarkSucceeded();
        }
        return true;
    });
    return handle;
}

std::shared_ptr<SceneHandle> Package::LoadSceneAsync(std::string_view location) {
    auto handle = std::make_shared<SceneHandle>();
    handle->MarkProcessing();
    const AssetEntry* entry = manifest_ ? manifest_->Find(location) : nullptr;
    std::string error;
    if (!IsInitialized()) {
        error = fmt::format("package {} is not initialised", name_);
    } else if (entry == nullptr) {
        error = fmt::format("location not found: {}", location);
    } else if (entry->kind != "scene") {
        error = fmt::format("{} is a {}, not a scene", location, entry->kind);
    }
    // The checks run in order and only the first failure is reported.
    if (!error.empty()) {
        LogError(error);
        system_->Defer([handle, error] { handle->MarkFailed(error); });
        return handle;
    }
    handle->asset_ = Acquire(*this, *entry, 0);
    handle->sceneName_ = entry->address;
    std::weak_ptr<SceneHandle> weak = handle;
    auto* system = system_;
    auto held = std::make_shared<int>(0);
    system_->AddTicker([weak, system, held] {
        auto h = weak.lock();
        if (!h || h->IsDone()) {
            return true;
        }
        int frames = system->LoadFrames();
        ++*held;
        // With LoadFrames at 3, progress goes 0.225, 0.45, 0.675, and the fourth tick is the first
        // to look at the asset.
        if (*held <= frames) {
            h->SetProgress(0.9f * static_cast<float>(*held) / static_cast<float>(frames + 1));
            return false;
        }
        if (!h->asset_ || !h->asset_->done) {
            return false;
        }
        if (!h->asset_->ok) {
            h->MarkFailed(h->asset_->error);
            return true;
        }
        h->SetProgress(0.9f);
        auto asset = h->asset_;
        SceneLoader::Switch(*system, h, [asset]() {
            auto tree = asset->object.As<ObjectTreeAsset>();
            return tree ? BuildDependentTree(*tree, asset, nullptr, true)
                        : TreeBuildResult{false, asset->address + ": not a scene", {}};
        });
        // Polling stops here although the handle is not done yet; the callbacks queued by Switch
        // complete it.
        return true;
    });
    return handle;
}

void SceneLoader::Switch(AssetSystem& system, const std::shared_ptr<SceneHandle>& handle,
                         std::function<TreeBuildResult()> build) {
    // What the build needs stays held until the new scene is built, even when the handle is
    // released meanwhile.
    auto name = handle->sceneName_;
    auto* sys = &system;
    system.DeferEndOfFrame([sys, handle, name, build] {
        auto* engine = Engine::Current();
        if (engine == nullptr) {
            return;
        }
        auto& world = engine->World();
        // Names are copied before the scenes are replaced, because the unload notification goes
        // out after the destruction phase. The survivors scene is left out of the list.
        std::vector<std::string> old;
        for (auto* scene : world.LoadedScenes()) {
            if (scene != &world.SurvivorsScene()) {
                old.push_back(scene->Name());
            }
        }
        // Every object that does not survive is destroyed in this frame's destruction phase.
        world.ReplaceScenes(name);
        sys->DeferAfterDestruction([sys, handle, name, old, build] {
            auto result = build();
            if (!result.ok) {
                LogError(result.error);
                handle->MarkFailed(result.error);
                return;
            }
            // Listeners hear of the unloads before the new scene, and the handle succeeds last.
            sys->NotifySceneUnloaded(old);
            sys->NotifySceneLoaded(name);
            handle->MarkSucceeded();
        });
    });
}

}  // namespace eng
