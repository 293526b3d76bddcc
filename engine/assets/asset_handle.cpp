/*
 * Turns an asset's raw bytes into a typed, shared object and builds game objects from those that
 * hold a tree. LoadAssetObject picks a loader by kind from two tables behind one mutex and lets it
 * fill an AssetObject. A LoadedAsset carries that object, its dependencies and the callbacks
 * waiting for it; handles share it, and Release gives up only the handle's share. Instantiating
 * gathers the loaded dependencies by address, resolves the tree's names among them and pins the
 * asset to each new root.
 */
#include "engine/assets/asset_handle.h"

#include <fmt/format.h>

#include <mutex>
#include <unordered_map>

#include "engine/anim/anim_assets.h"
#include "engine/assets/assets.h"
#include "engine/assets/field_io.h"
#include "engine/assets/object_tree.h"
#include "engine/audio/audio_assets.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/ui/ui_assets.h"

namespace eng {
namespace {

bool LoadText(const std::string&, std::string bytes, AssetObject* out, std::string*);
bool LoadTree(const std::string& name, std::string bytes, AssetObject* out, std::string* error);
bool LoadData(const std::string& name, std::string bytes, AssetObject* out, std::string* error);

// Built at the first call, so a registration made during static initialization already finds the
// table. Callers hold LoaderMutex while they touch it.
std::unordered_map<std::string, AssetLoader>& Loaders() {
    static std::unordered_map<std::string, AssetLoader> loaders = {
        {"text", &LoadText},
        {"data", &LoadData},
        {"template", &LoadTree},
        {"scene", &LoadTree},
        {"audio", &LoadAudioClipAsset},
        {"mixer", &LoadAudioMixerAsset},
        {"texture", &ui::LoadTextureAsset},
        {"atlas", &ui::LoadAtlasAsset},
        {"sprite", &ui::LoadSpriteAsset},
        {"animclip", &LoadAnimationClipAsset}};
    return loaders;
}

std::unordered_map<std::string, LinkedAssetLoader>& LinkedLoaders() {
    static std::unordered_map<std::string, LinkedAssetLoader> loaders = {
        {"animgraph", &LoadAnimatorGraphAsset}};
    return loaders;
}

std::mutex& LoaderMutex() {
    static std::mutex mutex;
    return mutex;
}

bool LoadText(const std::string&, std::string bytes, AssetObject* out, std::string*) {
    out->value = std::make_shared<const TextAsset>(std::move(bytes));
    out->type = &typeid(TextAsset);
    return true;
}

bool LoadTree(const std::string& name, std::string bytes, AssetObject* out, std::string* error) {
    auto json = ParseJsonText(bytes, error);
    if (!json) {
        *error = fmt::format("{}: malformed JSON at {}", name, *error);
        return false;
    }
    out->value = std::make_shared<const ObjectTreeAsset>(name, std::move(*json));
    out->type = &typeid(ObjectTreeAsset);
    return true;
}

// The type name is looked up in the current engine's registry, so with no current engine the load
// fails just as for an unknown type. Without "fields" the instance stays as create made it.
bool LoadData(const std::string& name, std::string bytes, AssetObject* out, std::string* error) {
    auto json = ParseJsonText(bytes, error);
    if (!json) {
        *error = fmt::format("{}: malformed JSON at {}", name, *error);
        return false;
    }
    if (!json->is_object() || !json->contains("type") || !(*json)["type"].is_string()) {
        *error = fmt::format("{}: data asset without type", name);
        return false;
    }
    auto* engine = Engine::Current();
    const auto typeName = (*json)["type"].get<std::string>();
    const TypeInfo* type = engine == nullptr ? nullptr : engine->Types().ByFullName(typeName);
    if (type == nullptr || !type->create) {
        *error = fmt::format("{}: unknown data asset type \"{}\"", name, typeName);
        return false;
    }
    auto instance = type->create();
    if (json->contains("fields")) {
        FieldError fieldError;
        if (!ReadFields(*type, instance.get(), (*json)["fields"], &fieldError)) {
            *error = fmt::format("{}: {} field \"{}\": {}", name, typeName, fieldError.field,
                                 fieldError.what);
            return false;
        }
    }
    out->value = std::move(instance);
    // As compares types exactly: asking for a base class of this type gives null.
    out->type = type->cppType;
    return true;
}

}  // namespace

void RegisterAssetLoader(const std::string& kind, AssetLoader loader) {
    std::lock_guard lock(LoaderMutex());
    Loaders()[kind] = std::move(loader);
}

void RegisterLinkedAssetLoader(const std::string& kind, LinkedAssetLoader loader) {
    std::lock_guard lock(LoaderMutex());
    LinkedLoaders()[kind] = std::move(loader);
}

bool LoadAssetObject(const std::string& kind, const std::string& name, std::string bytes,
                     AssetObject* out, std::string* error, const AssetDependencies& deps) {
    AssetLoader loader;
    LinkedAssetLoader linked;
    {
        // The loader is copied out and runs after the lock is dropped, so it may register or load
        // further assets itself without deadlocking on the non-recursive mutex. A linked loader
        // wins over a plain one of the same kind.
        std::lock_guard lock(LoaderMutex());
        if (auto it = LinkedLoaders().find(kind); it != LinkedLoaders().end()) {
            linked = it->second;
        } else if (auto plain = Loaders().find(kind); plain != Loaders().end()) {
            loader = plain->second;
        }
    }
    if (!loader && !linked) {
        *error = fmt::format("{}: no loader for kind \"{}\"", name, kind);
        return false;
    }
    out->kind = kind;
    // Lets a linked loader call deps untested: an empty std::function would throw, this one
    // answers null.
    static const AssetDependencies kNone = [](const std::string&) -> const AssetObject* {
        return nullptr;
    };
    const bool loaded = linked ? linked(name, std::move(bytes), deps ? deps : kNone, out, error)
                               : loader(name, std::move(bytes), out, error);
    if (!loaded) {
        return false;
    }
    // Whichever texture loader is registered, the UI reads the same image.
    if (kind == "texture" && out->views.empty()) {
        ui::AddTextureViews(name, out);
    }
    return true;
}

// The result is stored before the waiters run, so each can read it, and the first result stands.
// The list is moved out because a waiter may add to it during the loop.
void LoadedAsset::Finish(bool success, std::string message) {
    if (done) {
        return;
    }
    done = true;
    ok = success;
    error = std::move(message);
    auto pending = std::move(waiters);
    waiters.clear();
    for (auto& w : pending) {
        w();
    }
}

// The reference points into the shared asset; to keep the data past Release, take a shared pointer
// with As.
const AssetObject& AssetHandle::GetAssetObject() const {
    static const AssetObject empty;
    if (released_ || !asset_ || !Succeeded() || !asset_->ok) {
        return empty;
    }
    return asset_->object;
}

void AssetHandle::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    asset_.reset();
}

namespace {

// Keeps an instance's template and its dependencies loaded while the instance lives.
class AssetHold : public Component {
public:
    explicit AssetHold(std::shared_ptr<LoadedAsset> asset) : asset_(std::move(asset)) {}

private:
    std::shared_ptr<LoadedAsset> asset_;
};

// Depth first; emplace refuses an address already present, so a shared dependency is walked once
// and a cycle ends. If A needs B and C, and both need D, the map gets B, D and C, but not A.
void CollectLoaded(const std::shared_ptr<LoadedAsset>& asset,
                   std::unordered_map<std::string, std::shared_ptr<LoadedAsset>>& out) {
    for (const auto& dep : asset->deps) {
        if (out.emplace(dep->address, dep).second) {
            CollectLoaded(dep, out);
        }
    }
}

}  // namespace

// The root is kept as slot and generation and looked up at each call, since it may be destroyed
// after the operation succeeded.
GameObject* InstantiateOperation::Result() const {
    if (!has_) {
        return nullptr;
    }
    return dynamic_cast<GameObject*>(detail::ResolveHandle(slot_, generation_));
}

// Both lookups capture one shared map, which holds the dependencies while the resolver lives. A
// dependency that failed to load is answered like an absent one.
TreeBuildResult BuildDependentTree(const ObjectTreeAsset& tree,
                                   const std::shared_ptr<LoadedAsset>& asset, Transform* parent,
                                   bool active) {
    auto loaded = std::make_shared<std::unordered_map<std::string, std::shared_ptr<LoadedAsset>>>();
    CollectLoaded(asset, *loaded);
    TreeResolver resolver;
    resolver.templateOf =
        [loaded](const std::string& name) -> std::shared_ptr<const ObjectTreeAsset> {
        auto it = loaded->find(name);
        return it == loaded->end() || !it->second->ok ? nullptr
                                                      : it->second->object.As<ObjectTreeAsset>();
    };
    resolver.assetOf = [loaded](const std::string& name) -> std::optional<AssetObject> {
        auto it = loaded->find(name);
        if (it == loaded->end() || !it->second->ok) {
            return std::nullopt;
        }
        return it->second->object;
    };
    return BuildObjectTree(tree, parent, active, resolver);
}

// A released, unfinished or failed handle and an asset of another type all end in the same error
// line. A tree without roots also gives null, but logs nothing.
GameObject* AssetHandle::Instantiate(Transform* parent, bool active) {
    auto tree = GetAsset<ObjectTreeAsset>();
    if (!tree) {
        LogError(fmt::format("{}: not a loaded template", asset_ ? asset_->address : "released"));
        return nullptr;
    }
    auto result = BuildDependentTree(*tree, asset_, parent, active);
    if (!result.ok) {
        LogError(result.error);
        return nullptr;
    }
    for (auto* root : result.roots) {
        // Roots can be destroyed separately, so each holds the asset itself.
        root->AddComponent<AssetHold>(asset_);
    }
    return result.roots.empty() ? nullptr : result.roots.front();
}

// The build waits in the asset system's deferred work. The weak pointer keeps that work from
// prolonging the handle's life; hadParent tells a parent that was null from the start, which is
// allowed, from one destroyed meanwhile, which fails the operation.
std::shared_ptr<InstantiateOperation> AssetHandle::InstantiateAsync(Transform* parent,
                                                                    bool active) {
    auto op = std::make_shared<InstantiateOperation>();
    op->MarkProcessing();
    std::weak_ptr<AssetHandle> self = std::static_pointer_cast<AssetHandle>(shared_from_this());
    Ref<Transform> parentRef(parent);
    bool hadParent = parent != nullptr;
    Engine::Current()->Assets().Defer([self, op, parentRef, hadParent, active] {
        auto handle = self.lock();
        Transform* under = parentRef.Get();
        if (!handle || (hadParent && under == nullptr)) {
            op->MarkFailed(!handle ? "handle released" : "parent destroyed");
            return;
        }
        GameObject* root = handle->Instantiate(under, active);
        if (root == nullptr) {
            op->MarkFailed("instantiate failed");
            return;
        }
        // Set before MarkSucceeded, so code reacting to success already gets the root from Result.
        op->slot_ = root->HandleSlot();
        op->generation_ = root->HandleGeneration();
        op->has_ = true;
        op->MarkSucceeded();
    });
    return op;
}

// For a built-in scene asset_ was never set, and the reset then changes nothing.
void SceneHandle::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    asset_.reset();
}

}  // namespace eng
