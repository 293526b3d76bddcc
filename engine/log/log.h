#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace eng {

// Numbering is part of the contract: the game stores and compares these values.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// Upper-case name used by the console sink: "ERROR", "ASSERT", "WARNING", "LOG", "EXCEPTION".
std::string_view LogTypeName(LogType type);

struct LogMessage {
    std::string text;
    // The logging thread's stack for Error, Assert and Exception; empty for Warning and Log.
    std::string stack;
    LogType type = LogType::Log;
    bool fromMainThread = false;
};

namespace detail {
struct LoggerState;
}

// Subscription token: unsubscribes when dropped or on Unsubscribe(). Safe to outlive the Logger
// and to use from inside the subscriber's own notice.
class LogSubscription {
public:
    LogSubscription() = default;
    LogSubscription(std::weak_ptr<detail::LoggerState> state, std::uint64_t id);
    LogSubscription(LogSubscription&& other) noexcept;
    LogSubscription& operator=(LogSubscription&& other) noexcept;
    LogSubscription(const LogSubscription&) = delete;
    LogSubscription& operator=(const LogSubscription&) = delete;
    ~LogSubscription();

    void Unsubscribe();
    bool Active() const { return id_ != 0; }

private:
    std::weak_ptr<detail::LoggerState> state_;
    std::uint64_t id_ = 0;
};

// The engine log. Thread-safe: Write may be called from any thread.
//
// Any-thread subscribers run synchronously on the writing thread and must be thread-safe.
// Main-thread subscribers only see messages written on the main thread. A message written from
// inside a notice is never handed back to a subscriber that is still running on that thread, so
// a failing log writer cannot loop.
class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Write(LogType type, std::string_view text);

    LogSubscription SubscribeAnyThread(std::function<void(const LogMessage&)> callback);
    LogSubscription SubscribeMainThread(std::function<void(const LogMessage&)> callback);

    // The thread whose messages count as main-thread ones (the constructing thread by default).
    void SetMainThread(std::thread::id id);
    std::thread::id MainThread() const;

    // Console sink: one line per message, "HH:mm:ss.fff [TYPE] text", on standard error.
    // The level is the least severe type printed: Log prints all, Warning drops Log, Error keeps
    // only Error, Assert and Exception.
    void SetConsoleLevel(LogType level);
    LogType ConsoleLevel() const;
    void EnableConsole(bool enabled);
    bool ConsoleEnabled() const;

    void Flush();

private:
    std::shared_ptr<detail::LoggerState> state_;
};

// True when a message of this type passes a console filter set to `level`.
bool LogPassesLevel(LogType type, LogType level);

// The line the console prints for a message, without the trailing newline.
std::string FormatConsoleLine(LogType type, std::string_view text);

// The calling thread's stack, one demangled frame per line; `skipFrames` drops the innermost.
std::string CaptureStackText(int skipFrames = 0);

// Texts of an exception and the exceptions nested in it, outermost first, joined by " ---> ".
std::string ExceptionText(const std::exception& error);

// Free functions usable anywhere: they write to the current engine's log, or to standard error
// when no engine is alive.
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogAssert(std::string_view text);
void LogException(std::string_view text);
void LogException(const std::exception& error);

}  // namespace eng
