#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/assets/package.h"
#include "engine/core/component.h"
#include "engine/tasks/task.h"
#include "engine/ui/sprite_atlas.h"

// Registry of the UI sprite atlases for the whole run: preloads every atlas tagged "UIAtlas",
// answers the engine's on-demand atlas requests and rebinds new screen instances to atlas sprites.
class SpriteAtlasLoader : public eng::Component {
public:
    using AtlasPtr = std::shared_ptr<const eng::ui::SpriteAtlas>;

    static constexpr std::string_view UIResRoot = "Assets/Bundles/UI/Res";
    static constexpr std::string_view AtlasGroupSegment = "/AtlasGroup_";
    static constexpr std::string_view AtlasTag = "UIAtlas";

    // Registers the request handler exactly once; safe before any scene loads.
    static void RegisterAtlasCallbackEarly();
    static SpriteAtlasLoader* Instance() { return _instance; }

    eng::Task<> InitializeAsync(std::shared_ptr<eng::Package> package);

    static void RebindSpritesInHierarchy(eng::GameObject* root);
    bool TryGetAtlas(std::string_view key, AtlasPtr* atlas) const;

    // Ends when the preload has ended; at once without a loader.
    static eng::Task<> EnsureReadyAsync();
    static bool IsReady();

    static std::string BuildFolderKeyFromSpritePath(std::string_view path) {
        return BuildFolderKey(path);
    }
    // Asset path to registry key.
    static std::string BuildAtlasKey(std::string_view assetPath);
    // Asset path to its "AtlasGroup_" folder key, empty when there is none.
    static std::string BuildFolderKey(std::string_view assetPath);

    // Adds an atlas under the keys its path, address and tag give; a null atlas does nothing.
    void RegisterAtlas(const AtlasPtr& atlas, std::string_view assetPath,
                       const std::shared_ptr<eng::AssetHandle>& handle, std::string_view address);

    bool IsPreloaded() const { return _packagePreloaded; }
    const std::vector<AtlasPtr>& AllAtlases() const { return _allAtlases; }
    std::size_t HandleCount() const { return _handles.size(); }

    ~SpriteAtlasLoader() override;
    void OnDestroyed() override;

private:
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    static void OnAtlasRequested(const std::string& atlasName, eng::ui::AtlasCallback callback);
    eng::Task<> LoadLateAsync(std::string name, eng::ui::AtlasCallback callback);
    eng::Task<> PreloadTaggedAsync();
    eng::Task<bool> LoadTaggedAsync(eng::AssetInfo info);
    void RegisterKey(const std::string& key, const AtlasPtr& atlas);
    std::shared_ptr<eng::ui::Sprite> FindAtlasCopy(const eng::ui::Sprite& source) const;
    void Clear();

    static SpriteAtlasLoader* _instance;

    std::map<std::string, AtlasPtr, NoCaseLess> _atlasesByKey;
    std::map<std::string, AtlasPtr, NoCaseLess> _atlasesByFolderKey;
    std::vector<AtlasPtr> _allAtlases;
    std::vector<std::shared_ptr<eng::AssetHandle>> _handles;
    std::shared_ptr<eng::Package> _package;
    bool _initialized = false;
    bool _packagePreloaded = false;
    // The preload is awaited in place; this marks that it is running.
    bool _preloadRunning = false;
    bool _preloadStarted = false;
    // Shared with running loads, which outlive nothing but must not touch a destroyed loader.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
