#pragma once
// Bundles on disk: a package folder (manifest.json plus files/<sha256>.<ext>), the game
// packages' format. Assets are found by manifest key and checked against their SHA-256.

#include <map>
#include <memory>
#include <string>

#include "SDK/Asset/AssetBundle.h"
#include "engine/assets/manifest.h"

namespace GameBase {

class FolderBundle : public IAssetBundle {
public:
    FolderBundle(std::string folder, eng::Manifest manifest);
    std::shared_ptr<const PoolTemplate> LoadTemplate(const std::string& key) override;
    std::optional<std::string> LoadText(const std::string& key) override;
    void Close(bool unloadAllLoadedObjects) override;

private:
    std::optional<std::string> ReadChecked(const eng::AssetEntry& entry);

    std::string folder_;
    eng::Manifest manifest_;
    bool open_ = true;
    // Loaded once per key; pools and callers share them, so closing never frees one in use.
    std::map<std::string, std::shared_ptr<const PoolTemplate>> templates_;
};

class FolderBundleOpener : public IBundleOpener {
public:
    bool Exists(const std::string& fullPath) override;
    // Logs why a folder is not a bundle and answers null.
    std::unique_ptr<IAssetBundle> Open(const std::string& fullPath) override;
};

}  // namespace GameBase
