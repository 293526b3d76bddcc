/*
 * Keeps the UI sprite atlases of an asset package loaded and answers the engine's atlas requests
 * from them. InitializeAsync claims the shared instance and preloads the tagged atlases one after
 * another; RegisterAtlas files each under several keys, and TryGetAtlas searches those. A request
 * that finds nothing goes to LoadLateAsync, which loads the atlas on demand. The loads are
 * coroutines that can outlive the loader, so they hold a copy of the shared _alive flag and check
 * it after waiting, before they touch a member.
 */
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/assets/asset_kinds.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"

// Claimed by the first loader to run InitializeAsync; later loaders do not replace it. The static
// methods work through this pointer and cope with null.
SpriteAtlasLoader* SpriteAtlasLoader::_instance = nullptr;

namespace {

// Folds ASCII letters only, so the bytes of multi-byte characters pass through unchanged and do
// not depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The key builders search for '/', so Windows separators have to be converted first.
std::string Slashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string FileNameOf(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The name without its last extension ("Main.atlas" -> "Main").
std::string WithoutExtension(std::string_view fileName) {
    auto dot = fileName.find_last_of('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

// Waits for a load without a capturing lambda in the awaiting expression.
eng::Task<> WaitDone(std::shared_ptr<eng::AssetHandle> handle) {
    auto wait = eng::WaitUntil([handle] { return handle->IsDone(); });
    co_await std::move(wait);
}

}  // namespace

// Uses the same folding as EqualsNoCase, so a map ordered by it treats "Main" and "main" as one
// key.
bool SpriteAtlasLoader::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

// Removing before adding keeps a repeated call from subscribing the callback twice.
void SpriteAtlasLoader::RegisterAtlasCallbackEarly() {
    eng::ui::AtlasRequests::Remove(&OnAtlasRequested);
    eng::ui::AtlasRequests::Add(&OnAtlasRequested);
}

void SpriteAtlasLoader::OnAtlasRequested(const std::string& atlasName,
                                         eng::ui::AtlasCallback callback) {
    SpriteAtlasLoader* loader = _instance;
    if (loader == nullptr) {
        eng::LogWarning(
            fmt::format("[SpriteAtlasLoader] 图集尚未就绪，无法响应图集请求: {}", atlasName));
        return;
    }
    AtlasPtr atlas;
    // A known atlas is answered within the request itself; otherwise the callback runs later, once
    // the load has succeeded.
    if (loader->TryGetAtlas(atlasName, &atlas)) {
        if (callback)
            callback(atlas);
        return;
    }
    loader->LoadLateAsync(atlasName, std::move(callback)).Forget();
}

// Tries the registered keys first, then the atlases' own names. RegisterAtlas keeps each atlas in
// _allAtlases once, so a second hit by name is a different atlas; the lookup then fails instead of
// picking one of them.
bool SpriteAtlasLoader::TryGetAtlas(std::string_view key, AtlasPtr* atlas) const {
    if (!key.empty()) {
        auto it = _atlasesByKey.find(key);
        if (it != _atlasesByKey.end()) {
            if (atlas)
                *atlas = it->second;
            return true;
        }
    }
    AtlasPtr found;
    for (const auto& candidate : _allAtlases) {
        if (!candidate || !EqualsNoCase(candidate->Name(), key))
            continue;
        if (found) {
            eng::LogWarning(fmt::format(
                "[SpriteAtlasLoader] 图集名不唯一 (ambiguous atlas name): {}，请使用菜单 "
                "\"Quillory/UI/资源管理/修复全部图集 Tag\" 修复图集 Tag。",
                key));
            return false;
        }
        found = candidate;
    }
    if (!found)
        return false;
    if (atlas)
        *atlas = found;
    return true;
}

eng::Task<> SpriteAtlasLoader::LoadLateAsync(std::string name, eng::ui::AtlasCallback callback) {
    if (!_package || name.empty())
        co_return;
    AtlasPtr atlas;
    if (TryGetAtlas(name, &atlas)) {
        if (callback)
            callback(atlas);
        co_return;
    }
    std::vector<eng::AssetInfo> matches;
    for (auto& info : _package->GetAssetInfos(AtlasTag)) {
        std::string path = Slashes(info.path);
        // For the name "Main" this accepts the address "main", a file "Main.atlas", or an address
        // ending in "_Main".
        if (EqualsNoCase(info.address, name) || WithoutExtension(FileNameOf(path)) == name ||
            EndsWithNoCase(info.address, "_" + name))
            matches.push_back(std::move(info));
    }
    auto package = _package;
    auto alive = _alive;
    // Only a single match is loaded by its asset info. With none or several, the name itself is
    // used as the address, which avoids choosing between candidates.
    std::shared_ptr<eng::AssetHandle> handle = matches.size() == 1
                                                   ? package->LoadAssetAsync(matches.front())
                                                   : package->LoadAssetAsync(name);
    co_await WaitDone(handle);
    // The loader may have gone while the load ran; the handle must not leak then.
    if (!*alive || _package != package) {
        handle->Release();
        co_return;
    }
    if (handle->Succeeded()) {
        if (auto loaded = handle->GetAsset<eng::ui::SpriteAtlas>()) {
            // No path is passed, so a late atlas is filed under the requested name only, without a
            // path or folder key.
            RegisterAtlas(loaded, {}, handle, name);
            if (callback)
                callback(loaded);
        } else {
            handle->Release();
        }
        co_return;
    }
    eng::LogWarning(
        fmt::format("[SpriteAtlasLoader] 按需加载图集失败: {}, {} (仍带 \"AtlasGroup_001\" Tag "
                    "的图集需在编辑器中修复 "
                    "Tag)",
                    name, handle->LastError()));
    handle->Release();
}

// A call without a package still claims the instance, and a later call can supply the package.
// _preloadStarted lets the preload run once until Clear resets it.
eng::Task<> SpriteAtlasLoader::InitializeAsync(std::shared_ptr<eng::Package> package) {
    if (!_initialized) {
        _initialized = true;
        if (_instance == nullptr)
            _instance = this;
    }
    if (!package)
        co_return;
    _package = std::move(package);
    if (_preloadStarted)
        co_return;
    _preloadStarted = true;
    _preloadRunning = true;
    auto alive = _alive;
    co_await PreloadTaggedAsync();
    // The loader may be gone by now, so the flags below must not be written without this check.
    if (!*alive)
        co_return;
    _preloadRunning = false;
    // Means that the preload has run to its end, not that atlases were found;
    // RebindSpritesInHierarchy therefore also checks the list.
    _packagePreloaded = true;
}

eng::Task<> SpriteAtlasLoader::PreloadTaggedAsync() {
    if (!_package)
        co_return;
    auto infos = _package->GetAssetInfos(AtlasTag);
    if (infos.empty()) {
        eng::LogWarning(
            "[SpriteAtlasLoader] 没有资源带有 Tag \"UIAtlas\"，请重新构建资源包 (no asset carries "
            "the tag \"UIAtlas\"; rebuild the asset package).");
        co_return;
    }
    int ok = 0;
    auto alive = _alive;
    for (const auto& info : infos) {
        if (co_await LoadTaggedAsync(info))
            ++ok;
        if (!*alive)
            co_return;
    }
    if (ok == 0)
        eng::LogError("[SpriteAtlasLoader] UI 图集预加载全部失败，UI 可能显示异常。");
    else
        eng::LogInfo(
            fmt::format("[SpriteAtlasLoader] 预加载 UI 图集 {}/{} 个。", ok, infos.size()));
}

eng::Task<bool> SpriteAtlasLoader::LoadTaggedAsync(eng::AssetInfo info) {
    std::string key = BuildAtlasKey(info.path);
    // An atlas already filed under this path key counts as loaded, which avoids a second handle
    // for it.
    if (!key.empty() && _atlasesByKey.count(key) != 0)
        co_return true;
    auto package = _package;
    auto alive = _alive;
    auto handle = package->LoadAssetAsync(info);
    co_await WaitDone(handle);
    if (!*alive || _package != package) {
        // On each path the handle is either kept by RegisterAtlas or released here, so none is
        // left without an owner.
        handle->Release();
        co_return false;
    }
    if (handle->Succeeded()) {
        if (auto atlas = handle->GetAsset<eng::ui::SpriteAtlas>()) {
            RegisterAtlas(atlas, info.path, handle, info.address);
            co_return true;
        }
        handle->Release();
        eng::LogWarning("[SpriteAtlasLoader] 资源不是 SpriteAtlas: " + info.address);
        co_return false;
    }
    eng::LogWarning("[SpriteAtlasLoader] 预加载失败: " + info.address + ", " + handle->LastError());
    handle->Release();
    co_return false;
}

// Stores the handle so the atlas stays loaded until Clear, then files the atlas under its path
// key, folder key and address. If a key already belongs to another atlas, a warning is logged and
// the newer atlas takes it.
void SpriteAtlasLoader::RegisterAtlas(const AtlasPtr& atlas, std::string_view assetPath,
                                      const std::shared_ptr<eng::AssetHandle>& handle,
                                      std::string_view address) {
    if (!atlas)
        return;
    if (handle)
        _handles.push_back(handle);
    if (std::find(_allAtlases.begin(), _allAtlases.end(), atlas) == _allAtlases.end())
        _allAtlases.push_back(atlas);
    std::string pathKey;
    if (!assetPath.empty()) {
        pathKey = BuildAtlasKey(assetPath);
        RegisterKey(pathKey, atlas);
        std::string folderKey = BuildFolderKey(assetPath);
        if (!folderKey.empty()) {
            auto it = _atlasesByFolderKey.find(folderKey);
            if (it != _atlasesByFolderKey.end() && it->second != atlas)
                eng::LogWarning("[SpriteAtlasLoader] 图集目录键冲突: " + folderKey);
            _atlasesByFolderKey[folderKey] = atlas;
        }
    }
    if (!address.empty())
        RegisterKey(std::string(address), atlas);
    // A tag is used only when it agrees with the path key apart from case, so a wrong tag cannot
    // redirect lookups.
    if (!atlas->Tag().empty() && !pathKey.empty() && EqualsNoCase(atlas->Tag(), pathKey))
        RegisterKey(atlas->Tag(), atlas);
}

void SpriteAtlasLoader::RegisterKey(const std::string& key, const AtlasPtr& atlas) {
    if (key.empty() || !atlas)
        return;
    auto it = _atlasesByKey.find(key);
    if (it != _atlasesByKey.end()) {
        if (it->second != atlas)
            eng::LogWarning("[SpriteAtlasLoader] 图集键冲突: " + key);
        it->second = atlas;
        return;
    }
    _atlasesByKey.emplace(key, atlas);
}

// Under UIResRoot the first two path levels form the key: "Common/Icons/Main.atlas" below the root
// gives "Common_Icons". A file directly in the root, or a path outside it, falls back to its file
// name without the extension, here "Main".
std::string SpriteAtlasLoader::BuildAtlasKey(std::string_view assetPath) {
    std::string path = Slashes(assetPath);
    std::string root = std::string(UIResRoot) + "/";
    if (path.starts_with(root)) {
        std::string_view rest = std::string_view(path).substr(root.size());
        auto slash = rest.find('/');
        if (slash != std::string_view::npos) {
            std::string_view second = rest.substr(slash + 1);
            auto end = second.find('/');
            if (end != std::string_view::npos)
                second = second.substr(0, end);
            return std::string(rest.substr(0, slash)) + "_" + std::string(second);
        }
    }
    return WithoutExtension(FileNameOf(path));
}

// Keeps the path up to the first slash after AtlasGroupSegment, or all of it when no slash
// follows. The result is empty when the segment is absent, and RegisterAtlas then stores no folder
// key.
std::string SpriteAtlasLoader::BuildFolderKey(std::string_view assetPath) {
    if (assetPath.empty())
        return {};
    std::string path = Slashes(assetPath);
    auto at = path.find(AtlasGroupSegment);
    if (at == std::string::npos)
        return {};
    auto next = path.find('/', at + AtlasGroupSegment.size());
    return next == std::string::npos ? path : path.substr(0, next);
}

// Returns at once when there is no loader or no preload is running, so finishing does not imply
// IsReady. The condition reads _instance afresh each time, so destroying the loader also ends the
// wait.
eng::Task<> SpriteAtlasLoader::EnsureReadyAsync() {
    auto wait = eng::WaitUntil([] { return _instance == nullptr || !_instance->_preloadRunning; });
    co_await std::move(wait);
}

// One atlas is enough, so this can be true while the preload is still running.
bool SpriteAtlasLoader::IsReady() {
    return _instance != nullptr && !_instance->_allAtlases.empty();
}

// Finds a sprite of the same name on a different texture. A match on the source's own texture is
// passed over, since rebinding to it would change nothing. The first fitting atlas in registration
// order wins.
std::shared_ptr<eng::ui::Sprite> SpriteAtlasLoader::FindAtlasCopy(
    const eng::ui::Sprite& source) const {
    for (const auto& atlas : _allAtlases) {
        auto sprite = atlas ? atlas->GetSprite(source.name) : nullptr;
        if (sprite && sprite->texture != source.texture)
            return sprite;
    }
    return nullptr;
}

// Moves images from standalone sprites to their atlas copies. Until the preload has finished it
// does nothing, so a hierarchy handled too early keeps its sprites unless this is called again.
void SpriteAtlasLoader::RebindSpritesInHierarchy(eng::GameObject* root) {
    SpriteAtlasLoader* loader = _instance;
    if (root == nullptr || loader == nullptr || !loader->_packagePreloaded ||
        loader->_allAtlases.empty())
        return;
    int changed = 0;
    for (auto* image : root->GetComponentsInChildren<eng::ui::Image>(true)) {
        const auto& sprite = image->GetSprite();
        if (!sprite)
            continue;
        if (auto copy = loader->FindAtlasCopy(*sprite)) {
            image->SetSprite(std::move(copy));
            ++changed;
        }
    }
    if (changed > 0)
        eng::LogInfo(
            fmt::format("[SpriteAtlasLoader] {} 重绑图集 Sprite {} 处。", root->Name(), changed));
}

// Releases the handles before forgetting them and resets the flags, so InitializeAsync can start
// over. Resetting _package also makes loads still in flight drop their results.
void SpriteAtlasLoader::Clear() {
    for (auto& handle : _handles)
        if (handle && handle->IsValid())
            handle->Release();
    _handles.clear();
    _allAtlases.clear();
    _atlasesByKey.clear();
    _atlasesByFolderKey.clear();
    _package.reset();
    _initialized = false;
    _packagePreloaded = false;
    _preloadRunning = false;
    _preloadStarted = false;
}

SpriteAtlasLoader::~SpriteAtlasLoader() {
    *_alive = false;
    // A loader that never became the shared instance must not clear the pointer of the one that
    // did.
    if (_instance == this)
        _instance = nullptr;
}

void SpriteAtlasLoader::OnDestroyed() {
    // Loads still running see this and release their handles instead of registering.
    *_alive = false;
    // Running loads keep the old flag, which stays false, while loads started after a new
    // InitializeAsync get this fresh one.
    _alive = std::make_shared<bool>(true);
    if (_instance == this)
        _instance = nullptr;
    Clear();
}
