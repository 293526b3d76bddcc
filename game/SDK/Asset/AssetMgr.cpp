/*
 * Finds assets by id, loading them from bundles on demand and handing templates to the pool. Init
 * must run first, since it sets the paths and the bundle reader; SetAssetList then fills the id
 * table that GetTemplate reads. Ordinary bundles live in assetHelperDic and are closed by OnUpdate
 * after a delay. One special bundle, held apart, serves configuration and Lua text from LoadAB
 * until UnloadAB or the next scene-loaded notice.
 */
#include "SDK/Asset/AssetMgr.h"

#include <algorithm>
#include <cctype>

#include "SDK/Asset/FolderBundle.h"
#include "SDK/Pool/PoolMgr.h"
#include "SDK/Updater.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace GameBase {
namespace {

bool PhoneProfile(eng::PlatformProfile p) {
    return p == eng::PlatformProfile::Android || p == eng::PlatformProfile::IPhone ||
           p == eng::PlatformProfile::Browser;
}

}  // namespace

// Keeps a reference to the manager for its paths and reader, so a helper must not outlive its
// owner.
AssetMgr::AssetHelper::AssetHelper(AssetMgr& owner, std::string name, float delay)
    : Name(std::move(name)), unloadDelay(delay), owner_(owner) {}

bool AssetMgr::AssetHelper::Open() {
    // The name becomes part of a path below, so it is checked before any folder is touched.
    if (!IsValidBundleName(Name)) {
        eng::LogError("---AssetBundle-" + Name + " is not a valid bundle name!");
        return false;
    }
    if (!owner_.opener_) {
        eng::LogError("---AssetBundle-" + Name + " cannot be opened: no bundle reader");
        return false;
    }
    const eng::PlatformProfile profile = eng::Engine::Current()->Device().Platform();
    // These platforms look in the persistent data folder first, so a bundle there takes precedence
    // over the read-only one. The Mac editor does so only with EditorHotFix on; other profiles go
    // straight to secondPath.
    const bool tryFirst = PhoneProfile(profile) || profile == eng::PlatformProfile::WindowsPlayer ||
                          profile == eng::PlatformProfile::WindowsEditor ||
                          (profile == eng::PlatformProfile::MacEditor && owner_.EditorHotFix);
    if (tryFirst) {
        const std::string first = owner_.firstPath + "/" + Name;
        // A folder that exists here settles the result: secondPath is tried only when it is
        // absent, not when Open returns null.
        if (owner_.opener_->Exists(first)) {
            path = first;
            fullPath = first;
            assetBundle = owner_.opener_->Open(first);
            unloadTime = unloadDelay;
            return assetBundle != nullptr;
        }
    }
    // The platform folder appears only in this path: bundle "ui" on Android is secondPath +
    // "/Android/ui", but firstPath + "/ui" above.
    const std::string second = owner_.secondPath + "/" + owner_.PlatformFold + "/" + Name;
    path = second;
    fullPath = second;
    assetBundle = owner_.opener_->Open(second);
    unloadTime = unloadDelay;
    if (!assetBundle) {
        eng::LogError("---AssetBundle-" + Name + " not found at " + second);
    }
    return assetBundle != nullptr;
}

void AssetMgr::AssetHelper::Close(bool unloadAllLoadedObjects) {
    if (assetBundle) {
        assetBundle->Close(unloadAllLoadedObjects);
        // Dropping the pointer makes a second Close do nothing.
        assetBundle.reset();
    }
}

std::shared_ptr<const PoolTemplate> AssetMgr::AssetHelper::LoadTemplate(
    const std::string& assetName) {
    if (!assetBundle) {
        eng::LogError("---AssetBundle-" + Name + " is not open, cannot load " + assetName);
        return nullptr;
    }
    return assetBundle->LoadTemplate(assetName);
}

std::optional<std::string> AssetMgr::AssetHelper::LoadText(const std::string& assetName) {
    // Returns nothing without logging, unlike LoadTemplate.
    if (!assetBundle) {
        return std::nullopt;
    }
    return assetBundle->LoadText(assetName);
}

bool AssetMgr::IsValidBundleName(const std::string& name) {
    // Empty must be rejected here because all_of is true for an empty range, and the dot names
    // because dots are allowed below. Slashes fail the character test, so "ui_main-1.0" passes and
    // "ui/main" does not.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The unsigned char parameter matters: isalnum is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.';
    });
}

void AssetMgr::Init() {
    assetCfgDic.clear();
    assetHelperDic.clear();
    preloadDic.clear();
    eng::Engine& engine = *eng::Engine::Current();
    switch (engine.Device().Platform()) {
        case eng::PlatformProfile::Android:
            PlatformFold = "Android";
            break;
        case eng::PlatformProfile::IPhone:
            PlatformFold = "iOS";
            break;
        case eng::PlatformProfile::MacEditor:
            PlatformFold = "OSX";
            break;
        default:
            PlatformFold = "Win";
            break;
    }
    // A reader that is already set is kept, so a repeated Init does not replace it.
    if (!opener_) {
        opener_ = std::make_unique<FolderBundleOpener>();
    }
    firstPath = engine.Device().PersistentDataPath();
    secondPath = engine.Device().ReadOnlyDataPath();
    // Init may run again to reset the tables, but OnUpdate must be registered once, or the unload
    // timers would run down twice per frame.
    if (!inited_) {
        inited_ = true;
        Updater::Instance().RegisterUpdate(ENG_METHOD(this, &AssetMgr::OnUpdate));
    }
}

void AssetMgr::SetAssetList(const std::vector<AssetConfig>& list) {
    for (const AssetConfig& record : list) {
        // The first record with an id wins; a later one is skipped for the preload lists too.
        if (assetCfgDic.count(record.Id) != 0) {
            eng::LogError("------------Asset--" + record.Id + " is duplicate!");
            continue;
        }
        assetCfgDic.emplace(record.Id, record);
        // Zero or a negative type means the asset is in no preload list.
        if (record.PreloadType > 0) {
            preloadDic[record.PreloadType].push_back(record);
        }
    }
}

const std::vector<AssetConfig>* AssetMgr::GetPreloadList(int preloadType) const {
    auto it = preloadDic.find(preloadType);
    // Points into preloadDic, so it must not be kept across Init, which clears that table.
    return it == preloadDic.end() ? nullptr : &it->second;
}

std::shared_ptr<const PoolTemplate> AssetMgr::GetTemplate(const std::string& id) {
    auto cfg = assetCfgDic.find(id);
    if (cfg == assetCfgDic.end()) {
        eng::LogError("----------AssetCfgDic not contains key:" + id);
        return nullptr;
    }
    // The pool is asked first; only an asset it does not have goes on to the bundle. The log line
    // below reports that the asset was not preloaded, and loading still continues.
    if (auto existing = PoolMgr::Instance().GetPoolGO(id)) {
        return existing;
    }
    eng::LogError("-------资源未预加载---" + id);
    const std::string& bundleName = cfg->second.AssetBundleName;
    // For a new name operator[] inserts an empty pointer, which has to be filled at once because
    // OnUpdate and ReleaseAllAssets use each helper without a null check. A closed helper stays in
    // the table and is reopened here.
    auto& helper = assetHelperDic[bundleName];
    if (!helper) {
        helper = std::make_unique<AssetHelper>(*this, bundleName, kUnloadDelay);
    }
    if (!helper->IsOpen() && !helper->Open()) {
        return nullptr;
    }
    auto tmpl = helper->LoadTemplate(cfg->second.AssetName);
    if (!tmpl) {
        return nullptr;
    }
    // Registered under the asset id, the same key GetPoolGO is asked for above.
    PoolMgr::Instance().RegisterPoolByGo(id, tmpl);
    return tmpl;
}

void AssetMgr::OnUpdate(float delta) {
    for (auto& [name, helper] : assetHelperDic) {
        if (!helper->IsOpen()) {
            continue;
        }
        // Counted from the opening, not from the last use.
        helper->unloadTime -= delta;
        // With a delay of 5 and steps of 0.5 the bundle closes on the tenth update. Passing false
        // leaves the templates already loaded from it usable, and the helper stays in the table
        // for the next Open.
        if (helper->unloadTime <= 0) {
            helper->Close(false);
        }
    }
}

void AssetMgr::LoadAB(const std::string& abName) {
    UnloadAB();
    // Kept outside assetHelperDic, so OnUpdate does not count down its delay; it stays until
    // UnloadAB. If Open fails the helper remains, and text loads return nothing.
    specialHelper = std::make_unique<AssetHelper>(*this, abName, kSpecialUnloadDelay);
    specialHelper->Open();
}

void AssetMgr::UnloadAB() {
    if (specialHelper) {
        specialHelper->Close(false);
        specialHelper.reset();
    }
}

std::optional<std::string> AssetMgr::LoadCfg(const std::string& cfgName) {
    if (!specialHelper) {
        eng::LogError("---Config-" + cfgName + " is undefined!");
        return std::nullopt;
    }
    return specialHelper->LoadText(cfgName);
}

std::optional<std::string> AssetMgr::LoadLua(const std::string& fileName) {
    if (!specialHelper) {
        eng::LogError("---LuaFile-" + fileName + " is not exist!");
        return std::nullopt;
    }
    return specialHelper->LoadText(fileName);
}

std::shared_ptr<eng::SceneHandle> AssetMgr::LoadSceneAsync(const std::string& sceneId) {
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr) {
        eng::LogError("---Scene-" + sceneId + " cannot load: no asset package");
        return nullptr;
    }
    std::shared_ptr<eng::SceneHandle> handle = package->LoadSceneAsync(sceneId);
    // The next scene-loaded notice closes and forgets the special bundle, once.
    auto id = std::make_shared<int>(0);
    *id = eng::Engine::Current()->Assets().SubscribeSceneLoaded([this, id](const std::string&) {
        UnloadAB();
        eng::Engine::Current()->Assets().UnsubscribeScene(*id);
    });
    return handle;
}

void AssetMgr::ReleaseAllAssets() {
    for (auto& [name, helper] : assetHelperDic) {
        // Unlike the timed close, true also releases the assets loaded from the bundles. The
        // helpers and the id table remain, so GetTemplate can open a bundle again; the special
        // bundle is not touched.
        helper->Close(true);
    }
}

}  // namespace GameBase
