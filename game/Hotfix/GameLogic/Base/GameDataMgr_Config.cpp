/*
 * Loads the configuration tables at start-up and lets files in the player's persistent folder
 * replace packaged ones. InitConfigAsync copies each tagged text asset into a byte cache, after
 * which LoadFromAndroidPersistentAsync may overwrite that entry while the packaged bytes are kept
 * aside. DropUnreadableOverrides test-parses the replacements and restores the packaged bytes
 * where parsing fails. Only then does InitializeConfigData build the real tables, so the order of
 * cache, overrides, check and build must hold. Files are read on a worker thread, and their bytes
 * come back through the main thread before the cache changes.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#if __has_include("Other/GameConfig.h")
#include "Other/GameConfig.h"
#include "engine/assets/resources.h"
// Defined only when the asset's header exists. Without it the code still compiles on the forward
// declaration, and GameConfig stays null.
#define FERROWICK_HAS_TUNING_ASSET 1
#endif

namespace Marrowfen::Quillory {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPackageName = "DefaultPackage";
// Assets with this tag are the ones preloaded, so a table asset without it never reaches the cache
// from the package.
constexpr const char* kConfigTag = "Configs";

// Only plain names become file names: a manifest (perhaps downloaded) must not steer the read
// outside the override folder.
bool IsPlainFileName(const std::string& name) {
    // Any ".." is refused, even inside a name such as "a..b". An empty name would otherwise lead
    // to a file called just ".bytes".
    if (name.empty() || name.find("..") != std::string::npos) {
        return false;
    }
    // Letters, digits, "_", "-" and "." pass. Both slashes, the colon and non-ASCII bytes fail, so
    // the name stays a single path component.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Returns the complete contents or throws; a partial buffer is never handed out. An empty file
// gives an empty vector.
std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        throw fs::filesystem_error("not a readable file", path,
                                   std::make_error_code(std::errc::invalid_argument));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path)));
    // A file that shrank after its size was taken makes the read come up short, which sets the
    // stream's fail state and ends in the throw below.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        throw fs::filesystem_error("could not read the file", path,
                                   std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

// Reads on a worker thread; the awaiting task continues on the main thread.
eng::Task<std::vector<std::uint8_t>> ReadFileOffMainThread(fs::path path) {
    eng::CompletionSource<std::vector<std::uint8_t>> done;
    // The worker owns copies of the completion source and the path, so it can be detached without
    // relying on the coroutine's locals.
    std::thread worker([done, path]() mutable {
        try {
            // The shared pointer lets the posted lambda be copied without copying the file's
            // bytes.
            auto bytes = std::make_shared<std::vector<std::uint8_t>>(ReadWholeFile(path));
            eng::MainThread::Post(
                [done, bytes]() mutable { done.TrySetResult(std::move(*bytes)); });
        } catch (...) {
            auto error = std::current_exception();
            // An exception leaving the thread function would terminate the program, so it is
            // carried to the awaiting task instead.
            eng::MainThread::Post([done, error]() mutable { done.TrySetException(error); });
        }
    });
    worker.detach();
    auto task = done.GetTask();
    co_return co_await std::move(task);
}

// "ferrowick_tbitem, row 3" for table errors, else the step's own name.
std::string WhereOf(const std::exception& e, const char* step) {
    if (auto* table = dynamic_cast<const cfg::TableError*>(&e)) {
        std::string where = table->Where();
        if (!where.empty()) {
            return "at " + where;
        }
    }
    return std::string("at ") + step;
}

}  // namespace

std::string GameDataMgr::AndroidPersistentConfigDir() {
    eng::Engine* engine = eng::Engine::Current();
    // Without a running engine the path is relative to the working directory.
    std::string root = engine != nullptr ? engine->Device().PersistentDataPath() : ".";
    return root + "/Bundles/Config";
}

// A file missing from the cache is logged and answered with an empty reader, so it is left to the
// table that reads it to fail.
cfg::TableByteReader GameDataMgr::LoadFromPreloadedCache(const std::string& file) {
    if (_preloadedConfigCache) {
        auto it = _preloadedConfigCache->find(file);
        if (it != _preloadedConfigCache->end()) {
            return cfg::TableByteReader(it->second);
        }
    }
    eng::LogError("Tabrel加载配置表失败：" + file + "，预加载缓存中无此文件");
    return cfg::TableByteReader();
}

eng::Task<> GameDataMgr::InitConfigAsync() {
    StaticValue::DebugStartup("GameDataMgr.InitConfigAsync--Start---");
    // Existing tables are kept, so rows already in use stay valid when start-up code calls this
    // again.
    if (ConfigTables) {
        StaticValue::DebugStartup("GameDataMgr.InitConfigAsync--End----(配置表已初始化)");
        co_return;
    }
    std::exception_ptr failure;
    try {
        _preloadedConfigCache = std::make_unique<ConfigCache>();
        packagedBeforeOverride_.clear();
        overrideDirReady_ = false;
        eng::Package* package = eng::Engine::Current()->Assets().GetPackage(kPackageName);
        if (package != nullptr) {
            // Overrides are looked up only for addresses listed here; an extra file in the
            // persistent folder is not picked up.
            for (const eng::AssetInfo& info : package->GetAssetInfos(kConfigTag)) {
                auto handle = package->LoadAssetAsync(info);
                // The wait is built apart from the co_await (g++ 12 mishandles a capturing
                // lambda inside a co_await expression).
                const eng::AsyncOperation* load = handle.get();
                std::function<bool()> loaded = [load] { return load->IsDone(); };
                auto wait = eng::WaitUntil(std::move(loaded));
                co_await std::move(wait);
                // An asset that is not text adds no entry, but its address may still get one from
                // an override.
                if (auto text = handle->GetAsset<eng::TextAsset>()) {
                    const std::string& bytes = text->Bytes();
                    bool added = _preloadedConfigCache
                                     ->emplace(info.address, std::vector<std::uint8_t>(
                                                                 bytes.begin(), bytes.end()))
                                     .second;
                    // Two assets with one address would make the table's content depend on load
                    // order, so this stops the load. The handle is released first because the
                    // throw skips the normal release.
                    if (!added) {
                        handle->Release();
                        throw cfg::TableDuplicateKeyError(info.address);
                    }
                }
                // The bytes were copied into the cache above, so the asset can be let go before
                // the override is looked up.
                handle->Release();
                auto overrideStep = LoadFromAndroidPersistentAsync(info.address);
                co_await std::move(overrideStep);
            }
        }
        DropUnreadableOverrides();
        InitializeConfigData();
    } catch (const std::exception& e) {
        eng::LogError(std::string("GameDataMgr.InitConfigAsync 执行异常：") + e.what() + "\n" +
                      WhereOf(e, "GameDataMgr.InitConfigAsync"));
        failure = std::current_exception();
    }
    // Rethrown after being logged, so the awaiting caller learns that the start-up failed.
    if (failure) {
        std::rethrow_exception(failure);
    }
    ClearPrealoadResources();
    StaticValue::DebugStartup("GameDataMgr.InitConfigAsync--End----(已清理加载资源)");
    StaticValue::DebugStartup("GameDataMgr.InitConfigAsync--End--所有步骤都执行完毕----");
}

eng::Task<> GameDataMgr::LoadFromAndroidPersistentAsync(std::string address) {
    std::string failure;
    try {
        fs::path dir = AndroidPersistentConfigDir();
        if (!overrideDirReady_) {
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) {
                fs::create_directories(dir);
                eng::LogInfo("[Android] 创建持久化配置目录：" + dir.string());
            }
            overrideDirReady_ = true;
        }
        // The exception is caught below, so this address simply keeps its packaged bytes.
        if (!IsPlainFileName(address)) {
            throw std::invalid_argument("配置地址不是单纯的文件名，不查找持久化配置：" + address);
        }
        fs::path file = dir / (address + ".bytes");
        std::error_code ec;
        if (fs::exists(file, ec)) {
            auto read = ReadFileOffMainThread(file);
            std::vector<std::uint8_t> bytes = co_await std::move(read);
            eng::LogInfo("[Android] 优先读取持久化配置：" + file.string());
            auto& cache = *_preloadedConfigCache;
            auto it = cache.find(address);
            // Saved only the first time an address is replaced, so override bytes cannot take the
            // place of the packaged copy. An empty optional records that the package supplied
            // nothing.
            if (packagedBeforeOverride_.count(address) == 0) {
                packagedBeforeOverride_[address] =
                    it == cache.end() ? std::nullopt
                                      : std::optional<std::vector<std::uint8_t>>(it->second);
            }
            cache[address] = std::move(bytes);
        }
    } catch (const std::exception& e) {
        failure = std::string("GameDataMgr.LoadFromAndroidPersistentAsync 执行异常：") + e.what() +
                  "\nat GameDataMgr.LoadFromAndroidPersistentAsync(" + address + ")";
    }
    // Logged but not rethrown: the cache keeps what it held for this address and the load goes on
    // with the next one.
    if (!failure.empty()) {
        eng::LogError(failure);
    }
}

// An override that cannot be read as its table falls back to the packaged bytes, so a broken
// file in the player's folder cannot stop the start-up for good.
void GameDataMgr::DropUnreadableOverrides() {
    for (auto& [address, packaged] : packagedBeforeOverride_) {
        const std::string file = address;
        try {
            // Builds a throwaway set of tables in which only the table under test gets its real
            // bytes and each other one gets a single zero byte. That ties a parse failure to one
            // override at a time.
            cfg::Tables probe([&](const std::string& name) {
                if (name == file) {
                    return cfg::TableByteReader(_preloadedConfigCache->at(name));
                }
                return cfg::TableByteReader(std::vector<std::uint8_t>{0x00});
            });
        } catch (const cfg::TableError& e) {
            // An error reported for another table comes from the one-byte inputs and says nothing
            // about this override, so the override stays.
            if (e.TableFile() != file) {
                continue;
            }
            std::string path =
                (fs::path(AndroidPersistentConfigDir()) / (file + ".bytes")).string();
            std::string where = e.Where();
            eng::LogError("[Android] 持久化配置无法解析，改用包内配置：" + path + "，" + e.what() +
                          (where.empty() ? "" : " (" + where + ")"));
            if (packaged) {
                (*_preloadedConfigCache)[file] = std::move(*packaged);
            } else {
                // With no packaged bytes to return to, the entry goes, and the real build then
                // meets a missing file in LoadFromPreloadedCache.
                _preloadedConfigCache->erase(file);
            }
        }
    }
    packagedBeforeOverride_.clear();
}

void GameDataMgr::InitializeConfigData() {
#ifdef FERROWICK_HAS_TUNING_ASSET
    GameConfig = eng::Resources::Load<::GameConfig>("GameConfig");
#endif
    // Built before the profile steps below, since profile methods look up rows in ConfigTables.
    ConfigTables = std::make_unique<const cfg::Tables>(&GameDataMgr::LoadFromPreloadedCache);
    InitLanguageSplitIndex();
    _initializeAccountData();
    ResetRoomData();
    // The interstitial flag lives in the run's global record only.
    mGlobalData.NeedMidgameAd = true;
    // Sent last, so listeners find the tables, the account data and the room state already set up.
    UIEventDefine::OnConfigDataInitialized::SendEventMessage();
}

// May be called without a cache; then it only writes the log line.
void GameDataMgr::ClearPrealoadResources() {
    if (_preloadedConfigCache) {
        _preloadedConfigCache->clear();
        _preloadedConfigCache.reset();
    }
    eng::LogInfo("GameDataMgr 已清理配置表预加载所有临时资源，释放内存");
}

}  // namespace Marrowfen::Quillory
