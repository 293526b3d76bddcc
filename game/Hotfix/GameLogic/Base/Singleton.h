#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "Hotfix/GameLogic/Base/GameTypeName.h"
#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// The game's plain lazy singleton, releasable. A derived class declares a private parameterless
// constructor and befriends this base, which creates it on first access:
//
//   class ResMgr : public Marrowfen::Quillory::Singleton<ResMgr> {
//       friend class Marrowfen::Quillory::Singleton<ResMgr>;
//       ResMgr() = default;
//   };
//
// The first Release() drops the instance (the next access makes a new one) and sets a disposed
// flag that stays set; every later Release() only warns and keeps the instance. A class with a
// Dispose() member counts as disposable and is disposed on release.
template <typename T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& Instance() {
        T* instance = instance_.load(std::memory_order_acquire);
        if (instance == nullptr) {
            std::lock_guard<std::recursive_mutex> lock(lockObj_);
            instance = instance_.load(std::memory_order_relaxed);
            if (instance == nullptr) {
                instance = CreateInstance();
                instance_.store(instance, std::memory_order_release);
            }
        }
        return *instance;
    }

    // An instance exists and no release has completed (or the flag was reset since).
    static bool IsInstanceCreated() {
        std::lock_guard<std::recursive_mutex> lock(lockObj_);
        return instance_.load(std::memory_order_relaxed) != nullptr && !isDisposed_;
    }

    static void ResetDisposedFlag() {
        std::lock_guard<std::recursive_mutex> lock(lockObj_);
        isDisposed_ = false;
    }

    // Acts on the stored instance, whichever object it is called on.
    virtual void Release() {
        std::lock_guard<std::recursive_mutex> lock(lockObj_);
        const std::string name = ShortTypeName<T>();
        T* instance = instance_.load(std::memory_order_relaxed);
        if (instance == nullptr || isDisposed_) {
            eng::LogWarning(name + " 单例尚未初始化或已释放，无需重复释放");
            return;
        }
        if constexpr (requires(T & t) { t.Dispose(); }) {
            try {
                instance->Dispose();
                eng::LogInfo(name + " 单例已执行Dispose释放资源");
            } catch (const std::exception& error) {
                eng::LogError("单例" + name + "释放异常：" + error.what() + "\n" +
                              eng::CaptureStackText());
            }
        }
        // A released instance is kept, not deleted: a caller may be inside one of its members
        // (a derived Release calling this base) or still hold the reference it got earlier.
        Retired().push_back(instance);
        instance_.store(nullptr, std::memory_order_release);
        isDisposed_ = true;
        eng::LogInfo(name + " 单例已重置，下次访问将重新初始化");
    }

protected:
    // Runs first in every derived constructor: a second live instance is refused.
    Singleton() {
        if (instance_.load(std::memory_order_acquire) != nullptr)
            throw eng::InvalidOperationError(ShortTypeName<T>() + " 单例已存在，禁止重复创建！");
    }
    virtual ~Singleton() = default;

private:
    static T* CreateInstance() {
        const std::string name = ShortTypeName<T>();
        try {
            // A constructor callable from outside is a public one: the class should have kept it
            // private, but it is created anyway.
            if constexpr (std::is_default_constructible_v<T>) {
                eng::LogError(name + " 未找到私有无参构造，尝试兜底创建！");
                return Construct(name);
            } else {
                T* instance = Construct(name);
                eng::LogInfo(name + " 单例实例已初始化（延迟加载）");
                return instance;
            }
        } catch (const ConstructorFailed&) {
            throw;
        } catch (const std::exception& error) {
            eng::LogError(name + " 创建单例异常：" + eng::ExceptionText(error));
            throw;
        }
    }

    // Marks the error of a throwing constructor, which reaches the caller without another log.
    struct ConstructorFailed : eng::InvalidOperationError {
        using eng::InvalidOperationError::InvalidOperationError;
    };

    static T* Construct(const std::string& name) {
        try {
            return new T();
        } catch (const std::exception& error) {
            std::throw_with_nested(ConstructorFailed(name + " 构造函数执行异常：" + error.what()));
        } catch (...) {
            std::throw_with_nested(ConstructorFailed(name + " 构造函数执行异常："));
        }
    }

    // Never destroyed, so the retired instances stay reachable until the process ends.
    static std::vector<T*>& Retired() {
        static auto* retired = new std::vector<T*>();
        return *retired;
    }

    static inline std::atomic<T*> instance_{nullptr};
    static inline std::recursive_mutex lockObj_;
    static inline bool isDisposed_ = false;
};

}  // namespace Marrowfen::Quillory
