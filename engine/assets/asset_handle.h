#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/assets/json_text.h"

namespace eng {

class Package;
class GameObject;
class Transform;

// An instantiation of a template: done on a later frame with the new root object.
class InstantiateOperation : public AsyncOperation {
public:
    GameObject* Result() const;

private:
    friend class AssetHandle;
    std::uint32_t slot_ = 0, generation_ = 0;
    bool has_ = false;
};

// A loaded asset's data: an immutable shared object and its type. It stays alive while anything
// holds it, also after every handle was released.
struct AssetObject {
    std::shared_ptr<const void> value;
    const std::type_info* type = nullptr;
    std::string kind;
    // The same data under further types (a texture is also the UI's texture and a sprite).
    std::vector<std::pair<const std::type_info*, std::shared_ptr<const void>>> views;

    // True when the object or one of its views has type t.
    bool Is(const std::type_info& t) const {
        if (type != nullptr && *type == t) {
            return true;
        }
        for (const auto& view : views) {
            if (*view.first == t) {
                return true;
            }
        }
        return false;
    }

    template <typename T>
    std::shared_ptr<const T> As() const {
        if (type != nullptr && *type == typeid(T)) {
            return std::static_pointer_cast<const T>(value);
        }
        for (const auto& view : views) {
            if (*view.first == typeid(T)) {
                return std::static_pointer_cast<const T>(view.second);
            }
        }
        return nullptr;
    }
};

// A ".txt" or ".bytes" asset: its bytes, and the same bytes as UTF-8 text.
class TextAsset {
public:
    explicit TextAsset(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& Bytes() const { return bytes_; }
    const std::string& Text() const { return bytes_; }

private:
    std::string bytes_;
};

// A scene or template file, parsed and checked for structure; built by the object-tree builder.
class ObjectTreeAsset {
public:
    ObjectTreeAsset(std::string source, OrderedJson tree)
        : source_(std::move(source)), tree_(std::move(tree)) {}
    const std::string& Source() const { return source_; }  // names the file in errors
    const OrderedJson& Tree() const { return tree_; }

private:
    std::string source_;
    OrderedJson tree_;
};

// Turns an asset's bytes into its object, by kind. Most kinds have their loader built in; a kind
// whose loader lives in a layer this one does not depend on is registered by that layer (meshes by
// physics), and a registered loader replaces a built-in one (textures by paint).
using AssetLoader = std::function<bool(const std::string& name, std::string bytes, AssetObject* out,
                                       std::string* error)>;
void RegisterAssetLoader(const std::string& kind, AssetLoader loader);
// The loaded objects of the assets a file names (its manifest dependencies, loaded before it), by
// address; null for one that is not among them.
using AssetDependencies = std::function<const AssetObject*(const std::string& address)>;
// A loader of a kind whose files name other assets it needs (a graph and its clips).
using LinkedAssetLoader =
    std::function<bool(const std::string& name, std::string bytes, const AssetDependencies& deps,
                       AssetObject* out, std::string* error)>;
void RegisterLinkedAssetLoader(const std::string& kind, LinkedAssetLoader loader);
// Without `deps`, a linked kind finds none of the assets it names.
bool LoadAssetObject(const std::string& kind, const std::string& name, std::string bytes,
                     AssetObject* out, std::string* error, const AssetDependencies& deps = {});

// One loaded asset of a package, shared by its handles and by what was built from it.
struct LoadedAsset {
    std::string address;
    bool done = false;
    bool ok = false;
    std::string error;
    AssetObject object;
    std::vector<std::shared_ptr<LoadedAsset>> deps;
    std::vector<std::function<void()>> waiters;

    void Finish(bool success, std::string message);
};

// A load of one asset: progress, status and error, and the asset once it succeeded.
class AssetHandle : public AsyncOperation {
public:
    // False once released.
    bool IsValid() const { return !released_; }
    const std::string& LastError() const { return Error(); }
    // The asset's data, or an empty object before success and after release.
    const AssetObject& GetAssetObject() const;
    // The asset as T; none for another type.
    template <typename T>
    std::shared_ptr<const T> GetAsset() const {
        return GetAssetObject().As<T>();
    }
    // Drops this handle's share; a second call does nothing.
    void Release();

    // Builds a copy of a loaded template under parent (null: the active scene). The copy keeps
    // the asset loaded while it lives. Null (and an error line) when the build fails.
    GameObject* Instantiate(Transform* parent = nullptr, bool active = true);
    std::shared_ptr<InstantiateOperation> InstantiateAsync(Transform* parent = nullptr,
                                                           bool active = true);

private:
    friend class Package;
    std::shared_ptr<LoadedAsset> asset_;
    const std::type_info* wanted_ = nullptr;
    bool released_ = false;
    int heldFrames_ = 0;
};

// A scene load; releasing it releases the scene file, never the loaded scene.
class SceneHandle;
class AssetSystem;

// Replaces the loaded scenes with a loaded scene file at the end of the frame.
struct TreeBuildResult;

class SceneLoader {
public:
    static void Switch(AssetSystem& system, const std::shared_ptr<SceneHandle>& handle,
                       std::function<TreeBuildResult()> build);
};

class SceneHandle : public AsyncOperation {
public:
    bool IsValid() const { return !released_; }
    const std::string& SceneName() const { return sceneName_; }
    void Release();

private:
    friend class Package;
    friend class SceneLoader;
    friend class AssetSystem;
    std::shared_ptr<LoadedAsset> asset_;
    std::string sceneName_;
    bool released_ = false;
};

}  // namespace eng
