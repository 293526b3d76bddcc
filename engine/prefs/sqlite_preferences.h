#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "engine/prefs/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Store in "preferences.sqlite3" inside `folder` (WAL, synchronous=NORMAL, busy time-out 2 s).
// Every set is its own committed transaction, so a set that returned survives a killed process.
// A file that does not open as this store (corrupt, foreign schema) is renamed
// "preferences.sqlite3.broken-<yyyyMMdd_HHmmss>" with an error logged, and a new store starts.
class SqlitePreferences : public Preferences {
public:
    static constexpr const char* kFileName = "preferences.sqlite3";

    explicit SqlitePreferences(std::filesystem::path folder);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    // False when not even a new store could be opened; every call then answers the default.
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& FilePath() const { return file_; }
    // The last error text logged by this store ("" when none).
    std::string LastError() const;

protected:
    std::optional<Value> Read(std::string_view key) const override;
    bool Write(std::string_view key, const Value& value) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;
    void Flush() override;

private:
    enum class OpenResult { Ok, NotOurs, Failed };
    OpenResult TryOpen(std::string& error);
    void MoveAside();
    void Close();
    void Fail(std::string text) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable std::mutex errorMutex_;
    mutable std::string lastError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng
