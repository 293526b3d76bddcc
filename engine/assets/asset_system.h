#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/assets/http_client.h"
#include "engine/assets/package.h"
#include "engine/assets/resources.h"

namespace eng {

// The source tree's content/ folder, read only by the editor-simulation play mode. Defined
// apart from its users so that it stays one string in the executable, never folded into code.
extern const char kSourceContentFolder[];

// Owns the packages, the running operations and the download worker. The engine owns one
// (Engine::Assets()) and runs Update() once per frame, after the components' frame hooks.
class AssetSystem {
public:
    AssetSystem();
    ~AssetSystem();
    AssetSystem(const AssetSystem&) = delete;
    AssetSystem& operator=(const AssetSystem&) = delete;

    void Initialize();
    bool IsInitialized() const { return initialized_; }

    // Creates a package; a name already taken gives the existing package and an error line.
    Package& CreatePackage(const std::string& name);
    Package* GetPackage(std::string_view name) const;
    void SetDefaultPackage(Package& package);
    Package* DefaultPackage() const { return default_; }

    // Runs a game-defined operation: OnStart now, OnUpdate every frame until it is done.
    void StartOperation(const std::shared_ptr<GameOperation>& operation);

    void Update();
    int FrameCount() const { return frame_; }

    // The scenes shipped beside the package (data/Scenes, or content/Scenes when resources come
    // from the content folder), by name or build-list index; they load like package scenes, and
    // their templates and assets are resources.
    std::shared_ptr<SceneHandle> LoadBuiltInSceneAsync(std::string_view name);
    std::shared_ptr<SceneHandle> LoadBuiltInSceneAsync(int buildIndex);
    std::vector<std::string> BuiltInSceneNames();

    // Loads hold this many frames with rising progress before completing (tests); 0 = none.
    void SetLoadFrames(int frames) { loadFrames_ = frames < 0 ? 0 : frames; }
    int LoadFrames() const { return loadFrames_; }

    // Runs work at the start of the next Update (completions on a later frame).
    void Defer(std::function<void()> work);
    // Calls tick every Update until it returns true.
    void AddTicker(std::function<bool()> tick);

    HttpClient& Http() { return *http_; }

    // Scene switches: work at the end of the frame (before the destruction phase) and after it.
    void DeferEndOfFrame(std::function<void()> work) { endOfFrame_.push_back(std::move(work)); }
    void DeferAfterDestruction(std::function<void()> work) {
        afterDestruction_.push_back(std::move(work));
    }
    void RunEndOfFrame();
    void RunAfterDestruction();

    // Scene notices, on the main thread; subscribe and unsubscribe at will (also inside one).
    int SubscribeSceneLoaded(std::function<void(const std::string& scene)> callback);
    int SubscribeSceneUnloaded(
        std::function<void(const std::vector<std::string>& scenes)> callback);
    void UnsubscribeScene(int id);
    void NotifySceneLoaded(const std::string& scene);
    void NotifySceneUnloaded(const std::vector<std::string>& scenes);

    // Folders used when a package's parameters leave theirs empty.
    struct Folders {
        std::filesystem::path readOnly;    // device read-only data folder
        std::filesystem::path persistent;  // persistent data folder
        std::filesystem::path content;     // content/ to simulate from; empty: the source tree's
        std::filesystem::path appData;     // application data folder (holds Resources/)
        // Generated folders laid out like content/ that builds from the source tree read too.
        std::vector<std::filesystem::path> contentExtras{};
    };
    void SetFolders(Folders folders) { folders_ = std::move(folders); }
    const Folders& GetFolders() const { return folders_; }

    // The resources beside the package (made on first use from the folders).
    ResourceStore& GetResources();
    void UseResourcesFromContent(bool fromContent);

private:
    std::shared_ptr<SceneHandle> LoadBuiltIn(const SceneEntry* entry, std::string missing);
    bool ReadSceneList();

    Folders folders_;
    bool sceneListRead_ = false;
    std::vector<SceneEntry> scenes_;
    std::map<std::string, std::filesystem::path> sceneSources_;
    std::unique_ptr<ResourceStore> resources_;
    bool resourcesFromContent_ = false;
    bool initialized_ = false;
    std::map<std::string, std::shared_ptr<Package>, std::less<>> packages_;
    Package* default_ = nullptr;
    std::vector<std::shared_ptr<GameOperation>> operations_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::function<bool()>> tickers_;
    std::unique_ptr<HttpClient> http_;
    std::vector<std::function<void()>> endOfFrame_;
    std::vector<std::function<void()>> afterDestruction_;
    std::map<int, std::function<void(const std::string&)>> sceneLoaded_;
    std::map<int, std::function<void(const std::vector<std::string>&)>> sceneUnloaded_;
    int nextSceneListener_ = 1;
    int loadFrames_ = 0;
    int frame_ = 0;
};

}  // namespace eng
