#pragma once
// Development file log: every engine message of every thread, time-stamped, into one text file
// per start under "Logs" of the data folder, written in batches and rotated at 5 MB.

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "engine/log/log.h"

class LogManager : public eng::Component {
public:
    static constexpr std::int64_t MaxLogFileSize = 5242880;
    static constexpr int FlushLineThreshold = 10;
    static constexpr int KeptRotatedFiles = 5;

    // The live log manager, null when none.
    static LogManager* Instance;

    ~LogManager() override;

    void OnWake() override;
    void OnQuit() override;
    void OnDestroyed() override;

    void InitLogSystem();
    // Any thread.
    void HandleLog(const std::string& logString, const std::string& stackTrace, eng::LogType type);
    // One line of the manager's own, written at once.
    void WriteLogToFile(const std::string& message);
    // Lock held by the caller.
    void FlushCache();
    void CheckAndRotateLogFile();
    void CleanOldLogFiles(const std::string& logDir);

    std::string LogFilePath();
    int CachedLineCount();

private:
    std::string TimeStamp() const;
    std::string NewLogFileName() const;
    // Appends to the current file (BOM first on a new one); false with the reason on failure.
    bool AppendToFile(const std::string& text, std::string& error);
    void ReportWriteFailure(const std::string& error);
    void Unsubscribe();

    std::string _logDir;
    std::string _logFilePath;
    std::recursive_mutex _logLock;
    std::string _logCache;
    int _cacheLineCount = 0;
    bool flushing_ = false;
    bool failureReported_ = false;
    bool initialised_ = false;
    eng::LogSubscription subscription_;
};
