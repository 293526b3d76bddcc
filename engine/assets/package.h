#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/assets/manifest.h"
#include "engine/assets/play_mode.h"

namespace eng {

class AssetSystem;
class Package;
class AssetHandle;
class SceneHandle;
struct LoadedAsset;

struct PackageParameters {
    PlayMode mode = PlayMode::Offline;
    // Host and Web: the server addresses.
    std::shared_ptr<const RemoteAddresses> remote;
    // Offline: the folder holding "Packages/<name>" ("" = the device's read-only data folder).
    std::filesystem::path readOnlyRoot;
    // Host and Web: the folder holding the cache "Packages/<name>" ("" = persistent data folder).
    std::filesystem::path cacheRoot;
    // EditorSimulation: the content folder ("" = content/ of the source tree) and extra folders
    // (none = the asset system's content extras).
    std::filesystem::path contentDir;
    std::vector<std::filesystem::path> extraContentDirs;
};

// One asset's public description, from GetAssetInfos.
struct AssetInfo {
    std::string package;
    std::string address;
    std::string path;
    std::string kind;
    std::vector<std::string> tags;
};

// A version request: Version() once it succeeded.
class VersionRequest : public AsyncOperation {
public:
    const std::string& Version() const { return version_; }

private:
    friend class Package;
    std::string version_;
};

// Fetches the files of the active manifest that the cache lacks, each checked against its size
// and SHA-256 before it is put in place.
class ResourceDownloader : public AsyncOperation {
public:
    using ErrorCallback =
        std::function<void(const std::string& fileName, const std::string& error)>;
    // (total count, current count, total bytes, current bytes); only verified files count.
    using ProgressCallback = std::function<void(int, int, std::int64_t, std::int64_t)>;

    int TotalDownloadCount() const { return static_cast<int>(files_.size()); }
    std::int64_t TotalDownloadBytes() const { return totalBytes_; }
    int CurrentDownloadCount() const { return doneCount_; }
    std::int64_t CurrentDownloadBytes() const { return doneBytes_; }
    void SetErrorCallback(ErrorCallback callback) { onError_ = std::move(callback); }
    void SetProgressCallback(ProgressCallback callback) { onProgress_ = std::move(callback); }
    void BeginDownload();

private:
    friend class Package;
    struct File {
        AssetEntry entry;
        int tries = 0;
        bool done = false;
    };
    void StartNext();
    void FileFinished(std::size_t index, bool ok, const std::string& error);

    std::weak_ptr<Package> package_;
    std::vector<File> files_;
    std::size_t next_ = 0;
    int running_ = 0;
    int maxParallel_ = 1;
    int retries_ = 0;
    double timeout_ = 60;
    std::int64_t totalBytes_ = 0;
    int doneCount_ = 0;
    std::int64_t doneBytes_ = 0;
    int failedCount_ = 0;
    bool begun_ = false;
    ErrorCallback onError_;
    ProgressCallback onProgress_;
};

// A named asset package: its play mode, its active manifest, its loaded assets.
class Package : public std::enable_shared_from_this<Package> {
public:
    Package(AssetSystem& system, std::string name);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& Name() const { return name_; }
    PlayMode Mode() const { return params_.mode; }
    bool IsInitialized() const { return init_ == InitState::Done; }
    const Manifest* ActiveManifest() const { return manifest_ ? &*manifest_ : nullptr; }
    // Host and Web: the cache folder "<root>/Packages/<name>".
    const std::filesystem::path& CacheFolder() const { return cacheDir_; }

    std::shared_ptr<AsyncOperation> InitializeAsync(PackageParameters params);
    std::shared_ptr<VersionRequest> RequestPackageVersionAsync(bool appendTime, double timeout);
    std::shared_ptr<AsyncOperation> UpdatePackageManifestAsync(std::string version, double timeout);
    std::shared_ptr<ResourceDownloader> CreateResourceDownloader(int maxParallel, int retries,
                                                                 double timeout);
    std::shared_ptr<AsyncOperation> ClearUnusedCacheFilesAsync();

    // The assets carrying a tag, in manifest order.
    std::vector<AssetInfo> GetAssetInfos(std::string_view tag) const;

    // Loads by exact address or asset path. T, when given, must be the loaded object's type.
    template <typename T>
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string_view location) {
        return Load(location, &typeid(T));
    }
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string_view location) {
        return Load(location, nullptr);
    }
    std::shared_ptr<AssetHandle> LoadAssetAsync(const AssetInfo& info) {
        return Load(info.address, nullptr);
    }
    std::shared_ptr<SceneHandle> LoadSceneAsync(std::string_view location);

    // Loaded assets (one per address) still held by a handle or an instance.
    std::size_t LoadedCount() const;
    bool IsLoaded(std::string_view address) const;

    // Internal: the bytes of a manifest asset, hash-checked (Host/Web: fetched when missing).
    // Completion runs on the main thread.
    void ReadAssetBytes(const AssetEntry& entry,
                        std::function<void(std::optional<std::string>, std::string)> done);
    std::shared_ptr<LoadedAsset> FindLoaded(const std::string& address) const;
    void RememberLoaded(const std::string& address, const std::shared_ptr<LoadedAsset>& asset);
    AssetSystem& System() { return *system_; }

private:
    friend class ResourceDownloader;
    enum class InitState { None, Running, Done };

    std::shared_ptr<AssetHandle> Load(std::string_view location, const std::type_info* type);
    void InitializeNow(const std::shared_ptr<AsyncOperation>& op);
    std::filesystem::path FilesFolder() const;
    std::optional<std::string> SourceOf(const AssetEntry& entry) const;
    std::string VersionFileName() const { return name_ + ".version"; }
    std::string ManifestFileName(const std::string& version) const {
        return name_ + "_" + version + ".json";
    }
    // GET main then fallback; done(ok, body or error).
    void FetchText(const std::string& fileName, const std::string& query, std::uint64_t maxBytes,
                   double timeout, std::function<void(bool, std::string)> done);
    void FetchFile(const AssetEntry& entry, bool fallback, double timeout,
                   std::function<void(bool, std::string)> done);
    bool ActivateManifest(Manifest manifest, const std::string& text, std::string* error);

    AssetSystem* system_;
    std::string name_;
    PackageParameters params_;
    InitState init_ = InitState::None;
    std::optional<Manifest> manifest_;
    std::filesystem::path readOnlyDir_;
    std::filesystem::path cacheDir_;
    std::unordered_map<std::string, std::filesystem::path> simulatedSources_;
    // Files the build made in memory (packed atlases): their bytes, not their sources.
    std::unordered_map<std::string, std::string> simulatedBuilt_;
    std::set<std::string> verified_;  // cached files whose hash matched this run
    std::set<std::string> downloading_;
    std::unordered_map<std::string, std::weak_ptr<LoadedAsset>> loaded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace eng
