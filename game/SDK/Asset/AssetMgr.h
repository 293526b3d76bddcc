#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Asset/AssetBundle.h"
#include "SDK/Asset/AssetRecords.h"
#include "SDK/Base/Singleton.h"
#include "SDK/Pool/PoolItem.h"

namespace eng {
class SceneHandle;
}

namespace GameBase {

// Loads templates and texts from bundles in the data folder (read-only data folder as
// fallback), keeps each bundle open for a while and feeds templates into the object pools.
class AssetMgr : public Base::Singleton<AssetMgr> {
public:
    static constexpr float kUnloadDelay = 5.0f;
    static constexpr float kSpecialUnloadDelay = 100000000.0f;

    // The holder of one bundle.
    class AssetHelper {
    public:
        AssetHelper(AssetMgr& owner, std::string name, float unloadDelay);
        // Opens the bundle by the path rules; false (with an error) when it cannot.
        bool Open();
        void Close(bool unloadAllLoadedObjects);
        std::shared_ptr<const PoolTemplate> LoadTemplate(const std::string& assetName);
        std::optional<std::string> LoadText(const std::string& assetName);
        bool IsOpen() const { return assetBundle != nullptr; }

        std::string Name;
        std::unique_ptr<IAssetBundle> assetBundle;
        float unloadTime = 0;
        float unloadDelay;
        std::string path;
        std::string fullPath;

    private:
        AssetMgr& owner_;
    };

    void Init();
    void SetBundleOpener(std::unique_ptr<IBundleOpener> opener) { opener_ = std::move(opener); }
    void SetAssetList(const std::vector<AssetConfig>& list);
    const std::vector<AssetConfig>* GetPreloadList(int preloadType) const;
    // The template of an asset id: the pool's when one exists, else loaded and made a pool.
    std::shared_ptr<const PoolTemplate> GetTemplate(const std::string& id);
    void LoadAB(const std::string& abName);
    void UnloadAB();
    std::optional<std::string> LoadCfg(const std::string& cfgName);
    std::optional<std::string> LoadLua(const std::string& fileName);
    // Starts loading the scene of that name from the default package; once it has loaded, the
    // special bundle is closed and forgotten. Null (with an error) without a package.
    std::shared_ptr<eng::SceneHandle> LoadSceneAsync(const std::string& sceneId);
    // Closes every holder's bundle with the assets loaded from it.
    void ReleaseAllAssets();
    void OnUpdate(float delta);

    // Bundle names are keys: one plain segment of letters, digits, '_', '-', '.'.
    static bool IsValidBundleName(const std::string& name);

    std::map<std::string, AssetConfig> assetCfgDic;
    std::map<std::string, std::unique_ptr<AssetHelper>> assetHelperDic;
    std::map<int, std::vector<AssetConfig>> preloadDic;
    std::string PlatformFold;
    bool EditorHotFix = false;
    std::unique_ptr<AssetHelper> specialHelper;
    std::string firstPath;
    std::string secondPath;

private:
    friend class AssetHelper;
    std::unique_ptr<IBundleOpener> opener_;
    bool inited_ = false;
};

}  // namespace GameBase
