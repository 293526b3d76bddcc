#pragma once
// What the asset manager needs of a bundle: open a folder, load by manifest key, close.

#include <memory>
#include <optional>
#include <string>

#include "SDK/Pool/PoolItem.h"

namespace GameBase {

class IAssetBundle {
public:
    virtual ~IAssetBundle() = default;
    // A scene-object template by manifest key, or null when the key is missing or not one.
    virtual std::shared_ptr<const PoolTemplate> LoadTemplate(const std::string& key) = 0;
    // A text asset by manifest key.
    virtual std::optional<std::string> LoadText(const std::string& key) = 0;
    // Closes the bundle; with unloadAllLoadedObjects the assets loaded from it are released
    // (shared assets still held elsewhere stay valid).
    virtual void Close(bool unloadAllLoadedObjects) = 0;
};

class IBundleOpener {
public:
    virtual ~IBundleOpener() = default;
    virtual bool Exists(const std::string& fullPath) = 0;
    // Null when the folder is not a valid bundle.
    virtual std::unique_ptr<IAssetBundle> Open(const std::string& fullPath) = 0;
};

}  // namespace GameBase
