/*
 * Stores preferences in one SQLite table, each row holding a key, a type number and a value.
 * Opening checks that the file carries this store's mark before changing it; a file that fails the
 * check is renamed and opening is tried once more. Reads and writes then reuse four prepared
 * statements, which mutex_ guards because a statement can serve only one call at a time. Null
 * statement pointers mean the store is closed. Errors are collected under that lock and logged
 * after it is released.
 */
#include "engine/prefs/sqlite_preferences.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/datetime.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Marks a database file as ours, so a foreign file in our place is recognised and kept.
constexpr int kApplicationId = 0x46575052;

// These numbers are saved in the kind column, so changing one would make existing rows read back
// as another type.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

// sqlite3 binds a null pointer as SQL NULL; an empty key or value must stay an empty text.
const char* TextPointer(std::string_view text) {
    return text.data() != nullptr ? text.data() : "";
}

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xFF is 11, SQLITE_CORRUPT. Other failures, such as a locked file, must not match, since a match
// gets the file renamed.
bool IsNotOurs(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quoted(std::string_view key) {
    std::string text = "'";
    text += key;
    text += "'";
    return text;
}

// One statement with no results; returns the SQLite code.
int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

// file_ is built from the folder_ member, not the moved-from parameter, which relies on folder_
// being declared first. A failure to create the folder is not reported here; it shows up as a
// failed open.
SqlitePreferences::SqlitePreferences(fs::path folder)
    : folder_(std::move(folder)), file_(folder_ / kFileName) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string error;
    OpenResult result = TryOpen(error);
    if (result == OpenResult::NotOurs) {
        // The connection has to let go of the old file before it is renamed and before TryOpen
        // fills db_ and the statements again.
        Close();
        MoveAside();
        Fail("preference store " + file_.generic_string() + " is not a preference store (" + error +
             "); it was moved aside and a new store started");
        error.clear();
        result = TryOpen(error);
    }
    // Covers both a first failure that left the file in place and a failed second try. Close
    // leaves db_ null, so IsOpen answers false.
    if (result != OpenResult::Ok) {
        Close();
        Fail("cannot open the preference store " + file_.generic_string() + ": " + error);
    }
}

SqlitePreferences::~SqlitePreferences() {
    Close();
}

// Statements are finalized before their connection, which would otherwise linger until the last
// one is gone. Resetting the pointers makes a second call harmless, as the constructor and the
// destructor may both close.
void SqlitePreferences::Close() {
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Opens the file, identifies it, creates the table if the file is new, and prepares the
// statements. On any result but Ok, error holds the reason and the caller must call Close, because
// db_ and some statements may already be set.
SqlitePreferences::OpenResult SqlitePreferences::TryOpen(std::string& error) {
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and that holds the
        // fuller message; it is null only when none could be allocated.
        error = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return IsNotOurs(rc) ? OpenResult::NotOurs : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);

    auto failWith = [&](int code) {
        error = sqlite3_errmsg(db_);
        return IsNotOurs(code) ? OpenResult::NotOurs : OpenResult::Failed;
    };

    // What is in the file: our mark, and whether it holds anything at all.
    int applicationId = 0;
    int objects = 0;
    {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &stmt, nullptr);
        // SQLite reads the file lazily, so a file that is not a database usually fails here and
        // not in the open call. A missing row leaves rc at SQLITE_DONE, which the check below
        // treats as a failure.
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            applicationId = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            return failWith(rc);
        }
        rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            objects = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            return failWith(rc);
        }
    }
    // A new or empty file has mark 0 and no schema objects. A file with mark 0 and three tables is
    // not fresh, so it counts as foreign.
    const bool fresh = applicationId == 0 && objects == 0;
    if (!fresh && applicationId != kApplicationId) {
        error = "foreign schema";
        return OpenResult::NotOurs;
    }

    // Switching to WAL writes to the file, so it comes after the ownership check and leaves a
    // foreign database as it was.
    if ((rc = Exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) {
        return failWith(rc);
    }
    if (fresh) {
        // Table and mark are committed together, so a process killed in between leaves a file that
        // is still fresh, not one with a table and no mark. IF NOT EXISTS covers another process
        // creating the table after the check above. The value column has no declared type, so
        // SQLite keeps what is bound without converting it.
        rc = Exec(db_,
                  "BEGIN IMMEDIATE;"
                  "CREATE TABLE IF NOT EXISTS prefs ("
                  "  key TEXT PRIMARY KEY NOT NULL,"
                  "  kind INTEGER NOT NULL,"
                  "  value);"
                  "PRAGMA application_id=1180127314;"
                  "COMMIT;");
        if (rc != SQLITE_OK) {
            // The message is taken first, because ROLLBACK would replace the connection's last
            // error.
            const OpenResult result = failWith(rc);
            Exec(db_, "ROLLBACK");
            return result;
        }
    }
    // Ties the decimal number in the SQL text to the constant, so changing just one of them stops
    // the build.
    static_assert(kApplicationId == 1180127314);

    struct Statement {
        sqlite3_stmt** target;
        const char* sql;
    };
    const Statement statements[] = {
        {&select_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
    };
    for (const auto& s : statements) {
        // Each statement goes straight into its member, so Close frees the ones already prepared
        // if a later one fails. The persistent flag tells SQLite they will be kept for long.
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.target, nullptr);
        if (rc != SQLITE_OK) {
            // Marked as ours but the table is missing or different: not a store we can use.
            error = sqlite3_errmsg(db_);
            return (rc & 0xFF) == SQLITE_ERROR || IsNotOurs(rc) ? OpenResult::NotOurs
                                                                : OpenResult::Failed;
        }
    }
    return OpenResult::Ok;
}

// Needs the connection closed. The stamp has a resolution of one second, so a name already taken
// gets -1, then -2 and so on, and an earlier set-aside file is not overwritten.
void SqlitePreferences::MoveAside() {
    const std::string stamp = WallClock::SystemUtcNow().ToLocalTime().Format("yyyyMMdd_HHmmss");
    std::string target = file_.string() + ".broken-" + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n) {
        target = file_.string() + ".broken-" + stamp + "-" + std::to_string(n);
    }
    // The journal files belong to the old file: they move with it, never onto the new store.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = file_.string() + suffix;
        if (fs::exists(from, ec)) {
            // The suffix stays at the end because SQLite looks for a journal under the database
            // name plus -wal; the renamed database can still find its own. A failed rename is
            // logged and the remaining files are still tried.
            fs::rename(from, target + suffix, ec);
            if (ec) {
                Fail("cannot move " + from.generic_string() + " aside: " + ec.message());
            }
        }
    }
}

// Uses its own mutex, apart from the one for statements, and releases it before logging, so the
// log call runs without errorMutex_ held.
void SqlitePreferences::Fail(std::string text) const {
    {
        std::lock_guard lock(errorMutex_);
        lastError_ = text;
    }
    LogError(text);
}

std::string SqlitePreferences::LastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

// A closed store answers nullopt without logging, unlike the writing calls; the constructor has
// already reported why it is closed.
std::optional<Preferences::Value> SqlitePreferences::Read(std::string_view key) const {
    std::string error;
    std::optional<Value> result;
    {
        std::lock_guard lock(mutex_);
        if (select_ == nullptr) {
            return std::nullopt;
        }
        sqlite3_reset(select_);
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds
        // because key outlives the step and the binding is cleared before returning.
        sqlite3_bind_text(select_, 1, TextPointer(key), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        const int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_int(select_, 0)) {
                case kInt:
                    result = Value(static_cast<int>(sqlite3_column_int64(select_, 1)));
                    break;
                // Reverses the bit pattern made in Write: a stored 1065353216 becomes 1.0f.
                case kFloat:
                    result = Value(std::bit_cast<float>(
                        static_cast<std::uint32_t>(sqlite3_column_int64(select_, 1))));
                    break;
                case kString: {
                    // The text is fetched before its size, so the byte count is that of the UTF-8
                    // form. Building the string from that size keeps embedded zero characters.
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
                    const int size = sqlite3_column_bytes(select_, 1);
                    result = Value(
                        std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)));
                    break;
                }
                default:
                    error = "preference " + Quoted(key) + " has an unknown value type";
                    break;
            }
        } else if (rc != SQLITE_DONE) {
            // The message belongs to the shared connection, so it is copied while the lock still
            // keeps other calls from replacing it.
            error = "cannot read preference " + Quoted(key) + ": " + sqlite3_errmsg(db_);
        }
        // Resetting ends the read transaction; leaving it open would hold back WAL checkpoints.
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
    }
    if (!error.empty()) {
        Fail(error);
    }
    return result;
}

// No transaction is opened, so the single upsert commits by itself and SQLITE_DONE means the
// commit is done. An existing row has both kind and value replaced, so the two stay matched when a
// key changes type.
bool SqlitePreferences::Write(std::string_view key, const Value& value) {
    std::string error;
    {
        std::lock_guard lock(mutex_);
        if (upsert_ == nullptr) {
            error = "cannot store preference " + Quoted(key) + ": the store is not open";
        } else {
            sqlite3_reset(upsert_);
            sqlite3_bind_text(upsert_, 1, TextPointer(key), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            if (const int* i = std::get_if<int>(&value)) {
                sqlite3_bind_int(upsert_, 2, kInt);
                sqlite3_bind_int64(upsert_, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                // The bit pattern, so every float (NaN and -0 included) reads back the same;
                // SQLite would turn a NaN double into NULL.
                sqlite3_bind_int(upsert_, 2, kFloat);
                // Going through an unsigned 32-bit number keeps the stored integer non-negative:
                // -0.0f is saved as 2147483648.
                sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(*f));
            } else {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_int(upsert_, 2, kString);
                sqlite3_bind_text64(upsert_, 3, TextPointer(s), s.size(), SQLITE_STATIC,
                                    SQLITE_UTF8);
            }
            const int rc = sqlite3_step(upsert_);
            if (rc != SQLITE_DONE) {
                // Name the key and SQLite's reason, never the value: it may be private.
                error = "cannot store preference " + Quoted(key) + ": " + sqlite3_errmsg(db_);
            }
            sqlite3_reset(upsert_);
            sqlite3_clear_bindings(upsert_);
        }
    }
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    return true;
}

// Deleting a key that is not there also ends in SQLITE_DONE and so returns true, as in the
// in-memory store.
bool SqlitePreferences::Erase(std::string_view key) {
    std::string error;
    {
        std::lock_guard lock(mutex_);
        if (delete_ == nullptr) {
            error = "cannot delete preference " + Quoted(key) + ": the store is not open";
        } else {
            sqlite3_reset(delete_);
            sqlite3_bind_text(delete_, 1, TextPointer(key), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(delete_) != SQLITE_DONE) {
                error = "cannot delete preference " + Quoted(key) + ": " + sqlite3_errmsg(db_);
            }
            sqlite3_reset(delete_);
            sqlite3_clear_bindings(delete_);
        }
    }
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    return true;
}

// Removes the rows but keeps the table and the file's mark, so the prepared statements stay
// usable.
bool SqlitePreferences::EraseAll() {
    std::string error;
    {
        std::lock_guard lock(mutex_);
        if (deleteAll_ == nullptr) {
            error = "cannot delete the preferences: the store is not open";
        } else {
            sqlite3_reset(deleteAll_);
            if (sqlite3_step(deleteAll_) != SQLITE_DONE) {
                error = std::string("cannot delete the preferences: ") + sqlite3_errmsg(db_);
            }
            sqlite3_reset(deleteAll_);
        }
    }
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    return true;
}

void SqlitePreferences::Flush() {
    // Every set is already committed; nothing waits here.
}

}  // namespace eng
