#pragma once

#include <atomic>
#include <mutex>

namespace GameBase::Base {

// The framework's plain lazy singleton: one T per process, created on first access through T's
// public parameterless constructor and never cleared. Each T has its own instance and lock.
//
//   class Updater : public GameBase::Base::Singleton<Updater> { public: Updater(); ... };
//   GameBase::Updater::Instance().Tick();
template <typename T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // Double-checked: reads of an existing instance take no lock; creation runs once under the
    // class's lock. A throwing constructor leaves nothing stored and reaches the caller.
    static T& Instance() {
        T* instance = instance_.load(std::memory_order_acquire);
        if (instance == nullptr) {
            std::lock_guard<std::recursive_mutex> lock(syncObj_);
            instance = instance_.load(std::memory_order_relaxed);
            if (instance == nullptr) {
                // Deliberately never deleted: it lives for the whole run, and holders of the
                // reference (listeners, callbacks) may outlive any orderly teardown.
                instance = new T();
                instance_.store(instance, std::memory_order_release);
            }
        }
        return *instance;
    }

    // Empty hooks; the base never calls them.
    virtual void Init() {}
    virtual void Release() {}

    bool inited = false;

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline std::atomic<T*> instance_{nullptr};
    // Re-entrant, as a monitor lock is: a constructor may reach other singletons freely.
    static inline std::recursive_mutex syncObj_;
};

}  // namespace GameBase::Base
