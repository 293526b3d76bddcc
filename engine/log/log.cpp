/*
 * Sends log messages to stderr and to the subscribers of a Logger. Write builds the message,
 * prints it if the console is on and the level lets it pass, then runs the callbacks on the
 * writing thread from a snapshot of the list. The shared state sits in a LoggerState that
 * subscriptions refer to weakly, so a LogSubscription may outlive its Logger. The free functions
 * use the current engine's Logger when there is one and otherwise print straight to stderr.
 */
#include "engine/log/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/platform/datetime.h"

#if __has_include("engine/core/engine.h")
#include "engine/core/engine.h"
#define ENG_LOG_HAS_ENGINE 1
#endif

namespace eng {
namespace detail {

// One registered callback, shared between the current list and any older snapshot that a write is
// still walking.
struct Subscriber {
    std::uint64_t id = 0;
    bool mainThreadOnly = false;
    std::function<void(const LogMessage&)> callback;
    std::atomic<bool> active{true};
    // Threads currently inside this subscriber's notice: a message they write meanwhile skips it.
    std::mutex runningMutex;
    std::vector<std::thread::id> running;

    // Marks the thread as inside the callback, or returns false if it already is, which keeps a
    // callback that logs from calling itself without end. Different threads may be inside at the
    // same time, so an any-thread callback must cope with parallel calls.
    bool EnterOn(std::thread::id thread) {
        std::lock_guard lock(runningMutex);
        for (auto t : running) {
            if (t == thread) {
                return false;
            }
        }
        running.push_back(thread);
        return true;
    }
    void LeaveOn(std::thread::id thread) {
        std::lock_guard lock(runningMutex);
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (*it == thread) {
                running.erase(it);
                return;
            }
        }
    }
};

using SubscriberList = std::vector<std::shared_ptr<Subscriber>>;

// The mutex guards the list pointer, nextId and mainThread. The console switch and level are
// atomic, so Write reads them without that lock.
struct LoggerState {
    mutable std::mutex mutex;
    // Copied on change, so a write walks a stable snapshot without holding the lock.
    std::shared_ptr<const SubscriberList> subscribers = std::make_shared<SubscriberList>();
    // Starts at 1 because LogSubscription uses id 0 for holding nothing.
    std::uint64_t nextId = 1;
    // The thread that creates the logger counts as the main one until SetMainThread changes it.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> console{true};
    std::atomic<int> level{static_cast<int>(LogType::Log)};
    std::mutex consoleMutex;

    std::uint64_t Add(bool mainOnly, std::function<void(const LogMessage&)> callback) {
        auto sub = std::make_shared<Subscriber>();
        sub->mainThreadOnly = mainOnly;
        sub->callback = std::move(callback);
        std::lock_guard lock(mutex);
        sub->id = nextId++;
        auto copy = std::make_shared<SubscriberList>(*subscribers);
        copy->push_back(sub);
        subscribers = std::move(copy);
        return sub->id;
    }

    void Remove(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto copy = std::make_shared<SubscriberList>();
        copy->reserve(subscribers->size());
        for (const auto& sub : *subscribers) {
            if (sub->id == id) {
                // A write on an older snapshot checks this flag before it calls, so it skips the
                // callback; a call already under way still runs to its end.
                sub->active = false;
            } else {
                copy->push_back(sub);
            }
        }
        subscribers = std::move(copy);
    }

    std::shared_ptr<const SubscriberList> Snapshot() const {
        std::lock_guard lock(mutex);
        return subscribers;
    }

    std::thread::id MainThread() const {
        std::lock_guard lock(mutex);
        return mainThread;
    }
};

}  // namespace detail

namespace {

void WriteConsoleLine(LogType type, std::string_view text) {
    std::string line = FormatConsoleLine(type, text);
    line.push_back('\n');
    // Text and newline go out in one call, so other output is less likely to split the line.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Error, Assert and Exception rank equal, so a console level set to one of them lets all three
// through.
int Severity(LogType type) {
    switch (type) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception:
            return 2;
    }
    return 2;
}

bool CarriesStack(LogType type) {
    return type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
}

void WriteFree(LogType type, std::string_view text) {
#ifdef ENG_LOG_HAS_ENGINE
    if (Engine* engine = Engine::Current()) {
        engine->Logs().Write(type, text);
        return;
    }
#endif
    // Without an engine there is no console level or subscriber list to consult, so the message is
    // printed whatever its type.
    WriteConsoleLine(type, text);
}

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "ERROR";
        case LogType::Assert:
            return "ASSERT";
        case LogType::Warning:
            return "WARNING";
        case LogType::Log:
            return "LOG";
        case LogType::Exception:
            return "EXCEPTION";
    }
    return "LOG";
}

bool LogPassesLevel(LogType type, LogType level) {
    // At level Warning (1), a Log message (0) is held back, while Warning (1) and Assert (2) pass.
    return Severity(type) >= Severity(level);
}

std::string FormatConsoleLine(LogType type, std::string_view text) {
    std::string line = WallClock::SystemUtcNow().ToLocalTime().Format("HH:mm:ss.fff");
    line += " [";
    line += LogTypeName(type);
    line += "] ";
    line += text;
    return line;
}

std::string ExceptionText(const std::exception& error) {
    std::string text = error.what();
    try {
        // Throws the cause attached by std::throw_with_nested, if there is one, and otherwise just
        // returns. An error "load" wrapping "open" gives "load ---> open", and the recursion adds
        // deeper causes.
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        text += " ---> ";
        text += ExceptionText(inner);
    } catch (...) {
        text += " ---> unknown exception";
    }
    return text;
}

LogSubscription::LogSubscription(std::weak_ptr<detail::LoggerState> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

// The source is left with id 0, so its destructor does not remove the subscription that moved
// here.
LogSubscription::LogSubscription(LogSubscription&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

LogSubscription& LogSubscription::operator=(LogSubscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far must go first; once its id is overwritten, nothing could
        // remove it.
        Unsubscribe();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

LogSubscription::~LogSubscription() {
    Unsubscribe();
}

void LogSubscription::Unsubscribe() {
    if (id_ == 0) {
        return;
    }
    // The lock gives null once the logger is gone, and then there is no list left to change.
    if (auto state = state_.lock()) {
        state->Remove(id_);
    }
    id_ = 0;
    state_.reset();
}

Logger::Logger() : state_(std::make_shared<detail::LoggerState>()) {}

Logger::~Logger() {
    Flush();
}

void Logger::Write(LogType type, std::string_view text) {
    const auto self = std::this_thread::get_id();
    LogMessage message;
    message.text = std::string(text);
    message.type = type;
    message.fromMainThread = self == state_->MainThread();
    if (CarriesStack(type)) {
        // Captured even when the console is off, because subscribers receive the stack too.
        message.stack = CaptureStackText(1);
    }

    if (state_->console.load(std::memory_order_relaxed) &&
        LogPassesLevel(type, static_cast<LogType>(state_->level.load()))) {
        // Released at the end of this block, so a callback that logs can take the lock again
        // without deadlock.
        std::lock_guard lock(state_->consoleMutex);
        WriteConsoleLine(type, text);
    }

    const auto subscribers = state_->Snapshot();
    for (const auto& sub : *subscribers) {
        // Messages from other threads are skipped for main-thread subscribers, not queued for
        // later.
        if (!sub->active.load() || (sub->mainThreadOnly && !message.fromMainThread)) {
            continue;
        }
        if (!sub->EnterOn(self)) {
            continue;
        }
        try {
            sub->callback(message);
        } catch (const std::exception& error) {
            // A subscriber's failure must not stop the others; the console still hears of it.
            std::lock_guard lock(state_->consoleMutex);
            WriteConsoleLine(LogType::Exception, "log subscriber failed: " + ExceptionText(error));
        } catch (...) {
            std::lock_guard lock(state_->consoleMutex);
            WriteConsoleLine(LogType::Exception, "log subscriber failed");
        }
        // Also reached after a callback throws, since both handlers swallow the exception. A
        // thread left marked would get no further messages through to this subscriber.
        sub->LeaveOn(self);
    }
}

// The caller must keep the returned object, as its destruction ends the subscription.
LogSubscription Logger::SubscribeAnyThread(std::function<void(const LogMessage&)> callback) {
    return LogSubscription(state_, state_->Add(false, std::move(callback)));
}

LogSubscription Logger::SubscribeMainThread(std::function<void(const LogMessage&)> callback) {
    return LogSubscription(state_, state_->Add(true, std::move(callback)));
}

void Logger::SetMainThread(std::thread::id id) {
    std::lock_guard lock(state_->mutex);
    state_->mainThread = id;
}

std::thread::id Logger::MainThread() const {
    return state_->MainThread();
}

void Logger::SetConsoleLevel(LogType level) {
    state_->level = static_cast<int>(level);
}

LogType Logger::ConsoleLevel() const {
    return static_cast<LogType>(state_->level.load());
}

void Logger::EnableConsole(bool enabled) {
    state_->console = enabled;
}

bool Logger::ConsoleEnabled() const {
    return state_->console.load();
}

void Logger::Flush() {
    // Waits for a line that Write is printing, so the flush includes it whole.
    std::lock_guard lock(state_->consoleMutex);
    std::fflush(stderr);
    std::fflush(stdout);
}

void LogInfo(std::string_view text) {
    WriteFree(LogType::Log, text);
}
void LogWarning(std::string_view text) {
    WriteFree(LogType::Warning, text);
}
void LogError(std::string_view text) {
    WriteFree(LogType::Error, text);
}
void LogAssert(std::string_view text) {
    WriteFree(LogType::Assert, text);
}
void LogException(std::string_view text) {
    WriteFree(LogType::Exception, text);
}
void LogException(const std::exception& error) {
    // Unlike the text overload, this one writes out the chain of nested causes.
    WriteFree(LogType::Exception, ExceptionText(error));
}

}  // namespace eng
