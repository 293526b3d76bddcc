/*
 * Gathers engine messages in a memory cache and appends the cache to the current file once enough
 * entries have come in. Messages arrive through HandleLog on whatever thread logged them, so the
 * cache, its count and the file path are guarded by one mutex, which is recursive because the
 * locked methods call one another. The manager's own SYSTEM lines skip the cache and are written
 * straight away. OnWake sets up the path, the cleanup and the subscription in that order, and
 * OnQuit writes out what is still cached before it unsubscribes.
 */
#include "Other/LogManager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace fs = std::filesystem;

LogManager* LogManager::Instance = nullptr;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool HasStack(eng::LogType type) {
    return type == eng::LogType::Error || type == eng::LogType::Assert ||
           type == eng::LogType::Exception;
}

// Birth time where the file system records it, else the modification time
// (nanoseconds).
std::int64_t CreationTime(const fs::path& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // statx can succeed without a birth time, so the returned mask decides which field may be
        // read.
        if ((info.stx_mask & STATX_BTIME) != 0) {
            // Seconds and nanoseconds become one comparable number: 2 s and 5 ns give
            // 2,000,000,005.
            return static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1'000'000'000 +
                   info.stx_btime.tv_nsec;
        }
        return static_cast<std::int64_t>(info.stx_mtime.tv_sec) * 1'000'000'000 +
               info.stx_mtime.tv_nsec;
    }
    // CleanOldLogFiles catches this while it is still collecting, so a file that cannot be read
    // ends that cleanup before anything is removed.
    throw fs::filesystem_error("statx", path, std::error_code(errno, std::generic_category()));
}

}  // namespace

LogManager::~LogManager() {
    Unsubscribe();
    if (Instance == this) {
        Instance = nullptr;
    }
}

void LogManager::OnWake() {
    // A second manager is destroyed before it subscribes, otherwise messages would be recorded
    // twice. The Instance checks on destruction keep this duplicate from clearing the survivor's
    // pointer.
    if (Instance != nullptr && Instance != this) {
        eng::Destroy(GetObject());
        return;
    }
    Instance = this;
    eng::MarkSurvivor(GetObject());
    InitLogSystem();
}

std::string LogManager::TimeStamp() const {
    return eng::Engine::Current()->Wall().Now().Format("HH:mm:ss.fff");
}

std::string LogManager::NewLogFileName() const {
    return "log_" + eng::Engine::Current()->Wall().Now().Format("yyyyMMdd_HHmmss") + ".txt";
}

void LogManager::InitLogSystem() {
    try {
        eng::Engine& engine = *eng::Engine::Current();
        const fs::path dir = fs::path(engine.Device().PersistentDataPath()) / "Logs";
        fs::create_directories(dir);
        {
            std::lock_guard lock(_logLock);
            _logDir = dir.string();
            // Set before subscribing, because from then on a message on any thread can trigger a
            // flush to this path.
            _logFilePath = (dir / NewLogFileName()).string();
        }
        CleanOldLogFiles(dir.string());
        subscription_ = engine.Logs().SubscribeAnyThread([this](const eng::LogMessage& message) {
            HandleLog(message.text, message.stack, message.type);
        });
        initialised_ = true;
        WriteLogToFile("=== 应用启动 ===");
        WriteLogToFile("启动时间: " + engine.Wall().Now().Format("yyyy-MM-dd HH:mm:ss"));
        WriteLogToFile("应用版本: " + engine.Device().AppVersion());
        WriteLogToFile("设备型号: " + engine.Device().DeviceModel());
        WriteLogToFile("系统版本: " + engine.Device().OperatingSystem());
        WriteLogToFile("=== 日志开始 ===");
    } catch (const std::exception& e) {
        eng::LogError(std::string("日志系统初始化失败: ") + e.what());
    }
}

// Looks at .log files alone, the extension CheckAndRotateLogFile gives a full file; the .txt files
// stay.
void LogManager::CleanOldLogFiles(const std::string& logDir) {
    try {
        std::vector<std::pair<std::int64_t, fs::path>> rotated;
        for (const auto& entry : fs::directory_iterator(logDir)) {
            if (entry.is_regular_file() && entry.path().extension() == ".log") {
                rotated.emplace_back(CreationTime(entry.path()), entry.path());
            }
        }
        // Newest first, so the indexes from KeptRotatedFiles on are the oldest: of 7 files, those
        // at 5 and 6 are removed.
        std::sort(rotated.begin(), rotated.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = KeptRotatedFiles; i < rotated.size(); ++i) {
            std::error_code ec;
            // remove also returns false for a file that is already gone, without setting ec; that
            // case needs no warning.
            if (!fs::remove(rotated[i].second, ec) && ec) {
                eng::LogWarning("删除旧日志文件失败: " + ec.message());
            }
        }
    } catch (const std::exception& e) {
        eng::LogError(std::string("清理旧日志文件失败: ") + e.what());
    }
}

void LogManager::HandleLog(const std::string& logString, const std::string& stackTrace,
                           eng::LogType type) {
    // Built outside the lock: formatting is the slow part.
    std::string entry =
        "[" + TimeStamp() + "] [" + std::string(eng::LogTypeName(type)) + "] " + logString;
    if (HasStack(type)) {
        entry += "\n堆栈跟踪: " + stackTrace;
    }
    entry += '\n';
    std::lock_guard lock(_logLock);
    _logCache += entry;
    ++_cacheLineCount;
    // At or above, not equal: if the write at 10 entries fails, the count stays, and the 11th
    // message tries again with the whole cache.
    if (_cacheLineCount >= FlushLineThreshold) {
        FlushCache();
    }
}

bool LogManager::AppendToFile(const std::string& text, std::string& error) {
    std::error_code ec;
    // An existing file of zero length also counts as new and gets the BOM. If the size cannot be
    // read, file_size returns its maximum value, so no BOM is put in the middle of a file.
    const bool fresh = !fs::exists(_logFilePath, ec) || fs::file_size(_logFilePath, ec) == 0;
    std::ofstream out(_logFilePath, std::ios::binary | std::ios::app);
    if (!out) {
        error = _logFilePath + ": " + std::strerror(errno);
        return false;
    }
    if (fresh) {
        out << kBom;
    }
    out << text;
    // Buffered text may fail to reach the disk only at this point, so the stream is closed before
    // its state is tested.
    out.close();
    if (!out) {
        error = _logFilePath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void LogManager::ReportWriteFailure(const std::string& error) {
    // Once per run of failures: the report is itself logged into this file.
    if (failureReported_) {
        return;
    }
    // Reset by a successful FlushCache; a successful WriteLogToFile leaves it set.
    failureReported_ = true;
    eng::LogError("写入日志文件失败: " + error);
}

void LogManager::FlushCache() {
    std::lock_guard lock(_logLock);
    if (flushing_) {
        return;  // a report made by this flush comes back here: leave it for the
                 // next one
    }
    flushing_ = true;
    try {
        // Done before the append, so a batch is never split over two files. A file one byte short
        // of the limit still takes the whole batch and ends up larger than MaxLogFileSize.
        CheckAndRotateLogFile();
        std::string error;
        if (AppendToFile(_logCache, error)) {
            // Cleared after a successful append; on failure the entries and their count stay for
            // the next flush.
            _logCache.clear();
            _cacheLineCount = 0;
            failureReported_ = false;
        } else {
            ReportWriteFailure(error);
        }
    } catch (const std::exception& e) {
        ReportWriteFailure(e.what());
    }
    flushing_ = false;
}

void LogManager::CheckAndRotateLogFile() {
    std::lock_guard lock(_logLock);
    std::error_code ec;
    if (!fs::is_regular_file(_logFilePath, ec)) {
        return;
    }
    const auto size = fs::file_size(_logFilePath, ec);
    if (ec || size < static_cast<std::uintmax_t>(MaxLogFileSize)) {
        return;
    }
    const fs::path current(_logFilePath);
    // log_X.txt becomes log_X_full.log. Were log_X.txt reused straight away as the next file, its
    // own rotation would produce the same name and remove the one just set aside.
    const fs::path rotated = current.parent_path() / (current.stem().string() + "_full.log");
    // This call and the rename throw on failure. FlushCache catches that, the path stays unchanged
    // and the batch stays cached.
    fs::remove(rotated);
    fs::rename(current, rotated);
    std::string next = (current.parent_path() / NewLogFileName()).string();
    if (next == _logFilePath) {
        // Rotated twice within one second: keep the names apart.
        next = (current.parent_path() / (current.stem().string() + "_1.txt")).string();
    }
    // Has to change before the two lines below, which append to this path and so create the new
    // file.
    _logFilePath = next;
    WriteLogToFile("=== 日志文件轮转 ===");
    WriteLogToFile("新日志文件: " + fs::path(_logFilePath).filename().string());
}

// Does not touch the cache or its count, so messages cached earlier can land in the file after
// this line despite their older time stamps.
void LogManager::WriteLogToFile(const std::string& message) {
    const std::string line = "[" + TimeStamp() + "] [SYSTEM] " + message + "\n";
    std::lock_guard lock(_logLock);
    std::string error;
    if (!AppendToFile(line, error)) {
        ReportWriteFailure(error);
    }
}

void LogManager::OnQuit() {
    if (!initialised_ || Instance != this) {
        return;
    }
    {
        std::lock_guard lock(_logLock);
        // Flushed first, so that the remaining messages stand before the exit line.
        if (_cacheLineCount > 0) {
            FlushCache();
        }
        WriteLogToFile("=== 应用退出 ===");
    }
    Unsubscribe();
}

void LogManager::OnDestroyed() {
    Unsubscribe();
    if (Instance == this) {
        Instance = nullptr;
    }
}

void LogManager::Unsubscribe() {
    subscription_.Unsubscribe();
}

std::string LogManager::LogFilePath() {
    // A rotation on another thread can replace the path, so the copy is made under the lock.
    std::lock_guard lock(_logLock);
    return _logFilePath;
}

int LogManager::CachedLineCount() {
    std::lock_guard lock(_logLock);
    return _cacheLineCount;
}
