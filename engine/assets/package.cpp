/*
 * Brings up one asset package, keeps its manifest current and serves the bytes of its files. The
 * play mode picks the source: a build made in memory, a read-only install folder, or a disk cache
 * filled over HTTP. Initialization must finish first; in Host and Web a version is then requested,
 * its manifest made active, and the missing files downloaded. The downloader and on-demand reads
 * share one fetch path, which also records which files are in flight and which are verified.
 * Callbacks that need the package or the downloader hold it weakly and lock it when they run.
 */
#include "engine/assets/package.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

#include "engine/assets/asset_system.h"
#include "engine/assets/json_text.h"
#include "engine/assets/package_builder.h"
#include "engine/assets/sha256.h"
#include "engine/log/log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

// Upper bound in bytes for the version reply, which holds nothing but a short version text.
constexpr std::uint64_t kVersionBodyCap = 64;
// 32 << 20 is 33,554,432 bytes, or 32 MiB.
constexpr std::uint64_t kManifestBodyCap = 32ull << 20;
// Given in full to each of the two tries ReadAssetBytes may make, so it is not a limit on their
// sum.
constexpr double kOnDemandTimeout = 60;

// An operation the package finishes itself.
class PackageOperation : public AsyncOperation {
public:
    using AsyncOperation::MarkFailed;
    using AsyncOperation::MarkProcessing;
    using AsyncOperation::MarkSucceeded;
};

// The operation is already processing when the caller receives it, so every path that returns it
// must also arrange for it to be marked succeeded or failed.
std::shared_ptr<PackageOperation> NewOperation() {
    auto op = std::make_shared<PackageOperation>();
    op->MarkProcessing();
    return op;
}

// Cuts spaces, tabs and line ends from both ends: " 1.2\r\n" becomes "1.2". Text made only of such
// characters becomes empty, because the first loop removes it all. Other whitespace is left in
// place.
std::string Trim(std::string text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// Zero or negative once the deadline has passed, so callers must test the result before using it
// as a timeout.
double SecondsLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

}  // namespace

std::string_view PlayModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::EditorSimulation:
            return "EditorSimulation";
        case PlayMode::Offline:
            return "Offline";
        case PlayMode::Host:
            return "Host";
        case PlayMode::Web:
            return "Web";
        case PlayMode::Custom:
            return "Custom";
    }
    // Reached only for a value outside the enumerators; each listed mode returns from the switch.
    return "Unknown";
}

Package::Package(AssetSystem& system, std::string name)
    : system_(&system), name_(std::move(name)) {}

Package::~Package() {
    *alive_ = false;
}

// Meaningful only after InitializeNow has set the folder for the mode: readOnlyDir_ for Offline,
// cacheDir_ for Host and Web. EditorSimulation sets neither and reads through the simulated maps
// instead.
fs::path Package::FilesFolder() const {
    return (params_.mode == PlayMode::Offline ? readOnlyDir_ : cacheDir_) / "files";
}

// Checks the request at once but does the work in a deferred InitializeNow. A refusal leaves init_
// and params_ as they were, so a bad call does not disturb a package that is running or ready.
std::shared_ptr<AsyncOperation> Package::InitializeAsync(PackageParameters params) {
    auto op = NewOperation();
    std::string refusal;
    if (init_ != InitState::None) {
        refusal = fmt::format("package {}: already initialised", name_);
    } else if (params.mode == PlayMode::Custom) {
        refusal = fmt::format("package {}: play mode Custom is not supported", name_);
    } else if ((params.mode == PlayMode::Host || params.mode == PlayMode::Web) && !params.remote) {
        refusal = fmt::format("package {}: play mode {} needs remote services", name_,
                              PlayModeName(params.mode));
    }
    if (!refusal.empty()) {
        // Even a refusal is delivered through Defer, so this function does not mark the operation
        // failed before handing it back.
        system_->Defer([op, refusal] { op->MarkFailed(refusal); });
        return op;
    }
    // Set before the work is deferred, so a second call made in between is refused rather than
    // queued twice.
    init_ = InitState::Running;
    params_ = std::move(params);
    // The deferred call does not keep the package alive. Locking needs a package owned by a
    // shared_ptr; if the last owner lets go first, the operation fails with "package destroyed".
    std::weak_ptr<Package> self = weak_from_this();
    system_->Defer([self, op] {
        if (auto package = self.lock()) {
            package->InitializeNow(op);
        } else {
            std::static_pointer_cast<PackageOperation>(op)->MarkFailed("package destroyed");
        }
    });
    return op;
}

void Package::InitializeNow(const std::shared_ptr<AsyncOperation>& generic) {
    // The cast holds because InitializeAsync passes an operation made by NewOperation.
    auto op = std::static_pointer_cast<PackageOperation>(generic);
    // Returning to None lets InitializeAsync be called again after a failure. The manifest is
    // dropped too, so a failed package has no catalogue left behind.
    auto fail = [&](std::string error) {
        init_ = InitState::None;
        manifest_.reset();
        op->MarkFailed(std::move(error));
    };
    const auto& folders = system_->GetFolders();
    std::error_code ec;
    switch (params_.mode) {
        case PlayMode::EditorSimulation: {
            // The folder given in the parameters wins, then the system's folder, then the built-in
            // default. The extra folders below follow the same order without a final default.
            auto content = !params_.contentDir.empty() ? params_.contentDir
                           : !folders.content.empty()  ? folders.content
                                                       : fs::path(kSourceContentFolder);
            auto result = BuildPackage({content, params_.extraContentDirs.empty()
                                                     ? folders.contentExtras
                                                     : params_.extraContentDirs});
            if (!result.ok) {
                return fail(fmt::format("package {}: {}", name_, result.error));
            }
            // The content folder decides which package it builds, so the result must carry this
            // package's name before its manifest is accepted.
            if (result.build.manifest.Package() != name_) {
                return fail(fmt::format("package {}: {} builds package {}", name_,
                                        content.generic_string(), result.build.manifest.Package()));
            }
            // Both maps belong to one build and are refilled together. Entries from an earlier
            // attempt would otherwise resolve to files the new manifest does not describe.
            simulatedSources_.clear();
            simulatedBuilt_.clear();
            for (const auto& f : result.build.packageFiles) {
                // Each file records where its source lies; those the builder produced in memory
                // also keep their bytes, which ReadAssetBytes prefers over the source.
                simulatedSources_[f.file] = f.source;
                if (f.bytes)
                    simulatedBuilt_[f.file] = *f.bytes;
            }
            manifest_ = std::move(result.build.manifest);
            break;
        }
        case PlayMode::Offline: {
            auto root = !params_.readOnlyRoot.empty() ? params_.readOnlyRoot : folders.readOnly;
            readOnlyDir_ = root / "Packages" / name_;
            auto file = readOnlyDir_ / "manifest.json";
            auto text = ReadFileBytes(file);
            // Offline has nowhere to fetch a manifest from, so a missing or unreadable one fails
            // initialization. A cached one in Host or Web mode is optional.
            if (!text) {
                return fail(
                    fmt::format("package {}: missing manifest {}", name_, file.generic_string()));
            }
            auto read = ReadManifest(*text, name_);
            if (!read.manifest) {
                return fail(read.error);
            }
            manifest_ = std::move(read.manifest);
            break;
        }
        case PlayMode::Host:
        case PlayMode::Web: {
            auto root = !params_.cacheRoot.empty() ? params_.cacheRoot : folders.persistent;
            cacheDir_ = root / "Packages" / name_;
            fs::create_directories(cacheDir_ / "files", ec);
            if (ec) {
                return fail(fmt::format("package {}: cannot create {}: {}", name_,
                                        cacheDir_.generic_string(), ec.message()));
            }
            // The manifest of an earlier run, when one was made active.
            if (auto active = ReadFileBytes(cacheDir_ / (name_ + ".active"))) {
                // The version becomes part of a file name below, so line ends are trimmed and the
                // text is validated before any path is built from it.
                auto version = Trim(*active);
                if (IsValidPackageVersion(version)) {
                    if (auto text = ReadFileBytes(cacheDir_ / ManifestFileName(version))) {
                        auto read = ReadManifest(*text, name_);
                        // The manifest must name the version that the .active file points at. A
                        // mismatch only logs a warning, and initialization goes on without a
                        // manifest until UpdatePackageManifestAsync supplies one.
                        if (read.manifest && read.manifest->Version() == version) {
                            manifest_ = std::move(read.manifest);
                        } else {
                            LogWarning(
                                fmt::format("package {}: cached manifest ignored: {}", name_,
                                            read.error.empty() ? "other version" : read.error));
                        }
                    }
                }
            }
            break;
        }
        case PlayMode::Custom:
            return fail(fmt::format("package {}: play mode Custom is not supported", name_));
    }
    // In Host and Web this can be reached with manifest_ empty, so being initialized does not
    // imply having a manifest there. In the other two modes it does.
    init_ = InitState::Done;
    op->MarkSucceeded();
}

// Only reports a version; it neither changes the active manifest nor writes to disk. Installed and
// simulated packages answer with their own version, the others ask the remote address.
std::shared_ptr<VersionRequest> Package::RequestPackageVersionAsync(bool appendTime,
                                                                    double timeout) {
    auto op = std::make_shared<VersionRequest>();
    op->MarkProcessing();
    auto fail = [this, op](std::string error) {
        system_->Defer([op, error] { op->MarkFailed(error); });
        return op;
    };
    if (!IsInitialized()) {
        return fail(fmt::format("package {} is not initialised", name_));
    }
    if (params_.mode == PlayMode::Offline || params_.mode == PlayMode::EditorSimulation) {
        // No check is needed here, since these modes cannot finish initialization without a
        // manifest. The version is copied now, so the deferred callback does not touch the
        // package.
        auto version = manifest_->Version();
        system_->Defer([op, version] {
            op->version_ = version;
            op->MarkSucceeded();
        });
        return op;
    }
    // With appendTime the address carries the current time in milliseconds, so requests made at
    // different times have different addresses and a cache keyed on the full address does not
    // answer with an older reply.
    std::string query;
    if (appendTime) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        query = fmt::format("?t={}", ms);
    }
    // The callback captures the name rather than the package, so the request can still complete
    // after the package is gone.
    auto name = name_;
    FetchText(
        VersionFileName(), query, kVersionBodyCap, timeout, [op, name](bool ok, std::string body) {
            if (!ok) {
                op->MarkFailed(fmt::format("package {}: version request failed: {}", name, body));
                return;
            }
            // On failure body holds the error text, on success the reply. The reply is validated
            // because callers may pass it on as a file name part.
            auto version = Trim(std::move(body));
            if (!IsValidPackageVersion(version)) {
                op->MarkFailed(fmt::format("package {}: malformed version text", name));
                return;
            }
            op->version_ = version;
            op->MarkSucceeded();
        });
    return op;
}

// Tries the main address, then the fallback, under a single time budget. With a timeout of 10
// seconds, a main request that fails after 4 leaves about 6 for the second. The callback done runs
// once, with either the body or an error text.
void Package::FetchText(const std::string& fileName, const std::string& query,
                        std::uint64_t maxBytes, double timeout,
                        std::function<void(bool, std::string)> done) {
    // A steady clock keeps the budget unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeout));
    // Built now and copied into the callback, which therefore needs neither params_ nor the
    // package later.
    auto fallback = params_.remote->FallbackAddress(fileName) + query;
    HttpRequest request{
        params_.remote->MainAddress(fileName) + query, maxBytes, timeout, 0, {}, 0, {}};
    // Held as a plain pointer, so the HTTP client has to outlive the requests started here.
    auto* http = &system_->Http();
    http->Get(request, [http, fallback, maxBytes, deadline, done](HttpResult main) {
        if (main.ok) {
            return done(true, std::move(main.body));
        }
        double left = SecondsLeft(deadline);
        if (left <= 0) {
            return done(false, main.error + " (timed out)");
        }
        HttpRequest second{fallback, maxBytes, left, 0, {}, 0, {}};
        // The first error is kept so that a double failure reports both, in the form "first;
        // fallback: second".
        http->Get(second, [done, first = main.error](HttpResult r) {
            if (r.ok) {
                return done(true, std::move(r.body));
            }
            done(false, fmt::format("{}; fallback: {}", first, r.error));
        });
    });
}

// The order matters: manifest file, then the .active file, then memory. The || stops at the first
// failed write, so .active is not pointed at a manifest that could not be stored, and manifest_
// changes only once both writes succeed.
bool Package::ActivateManifest(Manifest manifest, const std::string& text, std::string* error) {
    auto file = cacheDir_ / ManifestFileName(manifest.Version());
    if (!WriteFileIfChanged(file, text) ||
        !WriteFileAtomically(cacheDir_ / (name_ + ".active"), manifest.Version())) {
        *error = fmt::format("package {}: cannot write {}", name_, file.generic_string());
        return false;
    }
    manifest_ = std::move(manifest);
    return true;
}

// Makes the given version active. Host and Web use a cached manifest when it is valid and download
// it otherwise; Offline and EditorSimulation succeed only for the version they already have.
std::shared_ptr<AsyncOperation> Package::UpdatePackageManifestAsync(std::string version,
                                                                    double timeout) {
    auto op = NewOperation();
    auto fail = [this, op](std::string error) {
        system_->Defer([op, error] { op->MarkFailed(error); });
        return op;
    };
    if (!IsInitialized()) {
        return fail(fmt::format("package {} is not initialised", name_));
    }
    // The version goes into both a cache path and a remote address, so its form is checked before
    // either is built.
    if (!IsValidPackageVersion(version)) {
        return fail(fmt::format("package {}: malformed version \"{}\"", name_, version));
    }
    if (params_.mode == PlayMode::Offline || params_.mode == PlayMode::EditorSimulation) {
        if (version != manifest_->Version()) {
            return fail(fmt::format("package {}: version {} is not installed", name_, version));
        }
        system_->Defer([op] { op->MarkSucceeded(); });
        return op;
    }
    auto cached = cacheDir_ / ManifestFileName(version);
    // A usable cached copy avoids the network entirely. It still goes through ActivateManifest,
    // because the .active file may name a different version.
    if (auto text = ReadFileBytes(cached)) {
        auto read = ReadManifest(*text, name_);
        if (read.manifest && read.manifest->Version() == version) {
            std::string error;
            if (!ActivateManifest(std::move(*read.manifest), *text, &error)) {
                return fail(error);
            }
            system_->Defer([op] { op->MarkSucceeded(); });
            return op;
        }
        // A cached copy that does not parse or names another version is removed, and control falls
        // through to the download.
        LogWarning(fmt::format("package {}: cached manifest {} not used: {}", name_,
                               cached.filename().string(),
                               read.error.empty() ? "it names another version" : read.error));
        std::error_code ec;
        fs::remove(cached, ec);
    }
    std::weak_ptr<Package> self = weak_from_this();
    auto name = name_;
    FetchText(ManifestFileName(version), "", kManifestBodyCap, timeout,
              [self, op, name, version](bool ok, std::string body) {
                  // The lock is held for the whole callback, so the package cannot be destroyed
                  // while its manifest is being replaced.
                  auto package = self.lock();
                  if (!ok || !package) {
                      op->MarkFailed(fmt::format("package {}: manifest request failed: {}", name,
                                                 ok ? "package destroyed" : body));
                      return;
                  }
                  auto read = ReadManifest(body, name);
                  if (!read.manifest) {
                      op->MarkFailed(read.error);
                      return;
                  }
                  // Checked before anything is written, so a reply for another version is not
                  // stored under the requested version's file name.
                  if (read.manifest->Version() != version) {
                      op->MarkFailed(
                          fmt::format("package {}: manifest /version: names version {}, "
                                      "asked for {}",
                                      name, read.manifest->Version(), version));
                      return;
                  }
                  std::string error;
                  if (!package->ActivateManifest(std::move(*read.manifest), body, &error)) {
                      op->MarkFailed(error);
                      return;
                  }
                  op->MarkSucceeded();
              });
    return op;
}

// Lists the manifest's files that are not yet on disk; nothing is transferred until BeginDownload.
// An uninitialized package, a mode without a cache or a missing manifest gives an empty
// downloader, which then succeeds with no work.
std::shared_ptr<ResourceDownloader> Package::CreateResourceDownloader(int maxParallel, int retries,
                                                                      double timeout) {
    auto d = std::make_shared<ResourceDownloader>();
    d->package_ = weak_from_this();
    // At least one slot is needed, as StartNext would start nothing with zero. Negative retries
    // count as none.
    d->maxParallel_ = std::max(1, maxParallel);
    d->retries_ = std::max(0, retries);
    d->timeout_ = timeout;
    if (!IsInitialized()) {
        LogError(fmt::format("package {} is not initialised: nothing to download", name_));
        return d;
    }
    if ((params_.mode != PlayMode::Host && params_.mode != PlayMode::Web) || !manifest_) {
        return d;
    }
    // Several assets may share one file. Recording names here queues such a file once, so its size
    // enters the total once as well.
    std::set<std::string> seen;
    std::error_code ec;
    for (const auto& asset : manifest_->Assets()) {
        // Only presence is tested, not content; ReadAssetBytes compares the hash when a file not
        // yet verified is read.
        if (seen.insert(asset.file).second &&
            !fs::is_regular_file(FilesFolder() / asset.file, ec)) {
            d->files_.push_back({asset, 0, false});
            d->totalBytes_ += static_cast<std::int64_t>(asset.size);
        }
    }
    return d;
}

void ResourceDownloader::BeginDownload() {
    // A downloader runs once; later calls do nothing, whether the first is still going or has
    // ended.
    if (begun_) {
        return;
    }
    begun_ = true;
    MarkProcessing();
    auto package = package_.lock();
    if (files_.empty() || !package) {
        std::weak_ptr<AsyncOperation> self = weak_from_this();
        // The outcome is fixed here: no files means success even if the package is gone, while
        // files without a package mean failure.
        auto finish = [self, ok = files_.empty()] {
            if (auto op = self.lock()) {
                auto* d = static_cast<ResourceDownloader*>(op.get());
                ok ? d->MarkSucceeded() : d->MarkFailed("package destroyed");
            }
        };
        if (package) {
            package->System().Defer(finish);
        } else {
            // Defer is reached through the package, so without one the operation is finished
            // directly, inside this call.
            finish();
        }
        return;
    }
    StartNext();
}

// Fills the free slots. With two slots and five files, files 0 and 1 start first, and file 2
// starts when either has finished.
void ResourceDownloader::StartNext() {
    auto package = package_.lock();
    if (!package) {
        return;
    }
    while (running_ < maxParallel_ && next_ < files_.size()) {
        auto index = next_++;
        ++running_;
        // Transfers hold the downloader weakly, so the caller must keep it to see it finish. If it
        // is dropped, no further files start, but transfers already under way still complete
        // within the package.
        std::weak_ptr<AsyncOperation> self = weak_from_this();
        package->FetchFile(
            files_[index].entry, false, timeout_, [self, index](bool ok, std::string error) {
                if (auto op = self.lock()) {
                    static_cast<ResourceDownloader*>(op.get())->FileFinished(index, ok, error);
                }
            });
    }
}

// Runs at the end of every try. A failed try with retries left starts another; otherwise the slot
// is freed, the file is counted as done or failed, and either the whole operation ends or the next
// file starts.
void ResourceDownloader::FileFinished(std::size_t index, bool ok, const std::string& error) {
    auto& file = files_[index];
    auto package = package_.lock();
    // With retries at 2, a file gets one try at the main address and up to two at the fallback.
    // The error of the last try is the one reported.
    if (!ok && package && file.tries < retries_) {
        // Retries go to the fallback address; the transfer slot stays taken.
        ++file.tries;
        std::weak_ptr<AsyncOperation> self = weak_from_this();
        package->FetchFile(file.entry, true, timeout_, [self, index](bool ok2, std::string e2) {
            if (auto op = self.lock()) {
                static_cast<ResourceDownloader*>(op.get())->FileFinished(index, ok2, e2);
            }
        });
        return;
    }
    --running_;
    file.done = true;
    if (ok) {
        ++doneCount_;
        doneBytes_ += static_cast<std::int64_t>(file.entry.size);
        // Progress is measured in bytes, so 30 of 120 gives 0.25. A total of zero would divide by
        // zero and counts as complete instead.
        SetProgress(totalBytes_ > 0 ? static_cast<float>(doneBytes_) / totalBytes_ : 1.f);
        if (onProgress_) {
            onProgress_(TotalDownloadCount(), doneCount_, totalBytes_, doneBytes_);
        }
    } else {
        ++failedCount_;
        if (onError_) {
            onError_(file.entry.file, error);
        }
    }
    // One failed file does not stop the others: the operation ends when each has either arrived or
    // run out of tries, and a single failure then fails the whole.
    if (doneCount_ + failedCount_ == TotalDownloadCount()) {
        if (failedCount_ == 0) {
            MarkSucceeded();
        } else {
            MarkFailed(fmt::format("{} of {} files failed to download", failedCount_,
                                   TotalDownloadCount()));
        }
        return;
    }
    StartNext();
}

void Package::FetchFile(const AssetEntry& entry, bool fallback, double timeout,
                        std::function<void(bool, std::string)> done) {
    // The caller picks the address and handles retries; this function makes one attempt.
    auto url = fallback ? params_.remote->FallbackAddress(entry.file)
                        : params_.remote->MainAddress(entry.file);
    HttpRequest request;
    request.url = url;
    // One byte over the size is enough to tell "size mismatch".
    request.maxBytes = entry.size + 1;
    // Each attempt gets the full timeout, unlike the two requests in FetchText, which share one.
    request.idleTimeout = timeout;
    request.file = FilesFolder() / entry.file;
    // The expected size and hash travel with the request, and a successful result is taken as
    // verified without hashing the file again.
    request.expectedSize = entry.size;
    request.expectedSha256 = entry.sha256;
    // Marks the transfer as in flight, which keeps ClearUnusedCacheFilesAsync from removing its
    // .part file. The callback takes the mark away on success and failure alike.
    downloading_.insert(entry.file);
    std::weak_ptr<Package> self = weak_from_this();
    // Copied because entry is a reference that may not last until the reply arrives.
    auto file = entry.file;
    system_->Http().Get(request, [self, file, done](HttpResult result) {
        if (auto package = self.lock()) {
            package->downloading_.erase(file);
            if (result.ok) {
                package->verified_.insert(file);
            }
        }
        // Called after the sets are updated, and also when the package is gone, so whoever waits
        // for the file still gets an answer.
        done(result.ok, result.ok ? std::string() : result.error);
    });
}

std::shared_ptr<AsyncOperation> Package::ClearUnusedCacheFilesAsync() {
    auto op = NewOperation();
    // Only Host and Web own a cache that may be cleaned. The other modes succeed without touching
    // a file.
    if (params_.mode != PlayMode::Host && params_.mode != PlayMode::Web) {
        system_->Defer([op] { op->MarkSucceeded(); });
        return op;
    }
    std::weak_ptr<Package> self = weak_from_this();
    system_->Defer([self, op] {
        auto package = self.lock();
        // The manifest is looked up when the deferred call runs, so an update made in the meantime
        // decides what stays. Without one there is no list to compare with, and nothing is
        // deleted.
        if (!package || !package->manifest_) {
            op->MarkFailed("no active manifest");
            return;
        }
        std::set<std::string> named;
        for (const auto& asset : package->manifest_->Assets()) {
            named.insert(asset.file);
        }
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(package->FilesFolder(), ec)) {
            auto name = entry.path().filename().string();
            bool part = name.ends_with(".part");
            // The suffix ".part" has five characters, so "abc.part" gives the base name "abc", the
            // form stored in downloading_.
            auto base = part ? name.substr(0, name.size() - 5) : name;
            // A partial file stays only while its transfer runs, even if the manifest does not
            // name it. A finished file stays only if the manifest names it.
            bool keep = part ? package->downloading_.contains(base) : named.contains(name);
            if (!keep && entry.is_regular_file()) {
                fs::remove(entry.path(), ec);
                package->verified_.erase(name);
            }
        }
        op->MarkSucceeded();
    });
    return op;
}

std::vector<AssetInfo> Package::GetAssetInfos(std::string_view tag) const {
    std::vector<AssetInfo> out;
    // A Host or Web package has no manifest until one is cached or updated, and the list is then
    // empty rather than an error.
    if (!manifest_) {
        return out;
    }
    for (const auto* asset : manifest_->WithTag(tag)) {
        out.push_back({name_, asset->address, asset->path, asset->kind, asset->tags});
    }
    return out;
}

// Delivers the bytes, or nullopt with an error text. Files found locally are delivered before this
// function returns, so a caller must be ready for done to run inside its own call.
void Package::ReadAssetBytes(const AssetEntry& entry,
                             std::function<void(std::optional<std::string>, std::string)> done) {
    auto mismatch = [&](const char* what) {
        return fmt::format("package {}: {}: {}", name_, entry.address, what);
    };
    if (params_.mode == PlayMode::EditorSimulation) {
        auto it = simulatedSources_.find(entry.file);
        auto built = simulatedBuilt_.find(entry.file);
        // Bytes made by the builder come first, then the source file on disk. A file in neither
        // map gives the same error as an unreadable source.
        auto bytes = built != simulatedBuilt_.end()  ? std::optional<std::string>(built->second)
                     : it == simulatedSources_.end() ? std::nullopt
                                                     : ReadFileBytes(it->second);
        if (!bytes) {
            return done(std::nullopt, mismatch("cannot read its source"));
        }
        return done(std::move(bytes), "");
    }
    auto path = FilesFolder() / entry.file;
    if (params_.mode == PlayMode::Offline) {
        auto bytes = ReadFileBytes(path);
        if (!bytes) {
            return done(std::nullopt, mismatch("missing file"));
        }
        // Offline compares the size alone; the hash is not computed in this mode.
        if (bytes->size() != entry.size) {
            return done(std::nullopt, mismatch("size mismatch"));
        }
        return done(std::move(bytes), "");
    }
    if (auto bytes = ReadFileBytes(path)) {
        // The hash is computed on the first read only. After that, or after a verified download,
        // membership in verified_ lets the read skip it.
        if (verified_.contains(entry.file) || Sha256Hex(*bytes) == entry.sha256) {
            verified_.insert(entry.file);
            return done(std::move(bytes), "");
        }
        // A damaged cache file is never used: fetch it again.
        std::error_code ec;
        fs::remove(path, ec);
    }
    std::weak_ptr<Package> self = weak_from_this();
    // Everything is captured by value, so the file can still be read back if the package is
    // destroyed after the download succeeds.
    auto fetched = [self, entry, path, done, name = name_](bool ok, std::string error) {
        if (!ok) {
            return done(std::nullopt, fmt::format("package {}: {}: download failed: {}", name,
                                                  entry.address, error));
        }
        auto bytes = ReadFileBytes(path);
        if (!bytes) {
            return done(std::nullopt,
                        fmt::format("package {}: {}: missing file", name, entry.address));
        }
        done(std::move(bytes), "");
    };
    FetchFile(entry, false, kOnDemandTimeout, [self, entry, fetched](bool ok, std::string error) {
        auto package = self.lock();
        // Success goes straight to the read. A failed main address leads to one try at the
        // fallback, unless the package is gone. When both fail, only the fallback's error reaches
        // the caller.
        if (ok || !package) {
            return fetched(ok, error);
        }
        package->FetchFile(entry, true, kOnDemandTimeout, fetched);
    });
}

}  // namespace eng
