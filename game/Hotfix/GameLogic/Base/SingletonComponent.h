#pragma once

#include <string>

#include "Hotfix/GameLogic/Base/GameTypeName.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// A scene component with one registered instance per class T (T derives from
// SingletonComponent<T>). Instance finds or creates it; the registered one survives scene loads
// (with keepAlive); a second copy that wakes destroys its own object. Main thread only.
// A derived class overriding OnWake calls this base's OnWake first.
template <typename T>
class SingletonComponent : public eng::Component {
public:
    // Diagnostic logging; off unless a developer turns it on.
    static inline bool verbose = false;
    // The registered component's object survives scene loads.
    static inline bool keepAlive = true;

    // The registered component, found in the loaded scenes or created on a new object named
    // with T's full dotted name. Never none while an engine runs.
    static T& Instance() {
        if (T* registered = Registered())
            return *registered;
        eng::Engine* engine = eng::Engine::Current();
        if (engine == nullptr)
            throw eng::InvalidOperationError(FullTypeName<T>() +
                                             ".Instance needs a running engine");
        eng::World& world = engine->World();
        for (T* found : world.template FindComponents<T>()) {
            if (IsGoing(*found))
                continue;
            instance_ = found;
            if (verbose)
                eng::LogInfo(FullTypeName<T>() + " found in the loaded scenes");
            return *found;
        }
        eng::GameObject& object = world.CreateObject(FullTypeName<T>());
        T& created = object.template AddComponent<T>();
        instance_ = &created;
        if (verbose)
            eng::LogInfo(FullTypeName<T>() + " created");
        return created;
    }

    // A registered component exists and its object has not been destroyed.
    static bool isInstanceAlive() { return Registered() != nullptr; }

    void OnWake() override {
        T* self = static_cast<T*>(this);
        T* registered = Registered();
        if (registered != nullptr && registered != self) {
            if (verbose)
                eng::LogInfo(FullTypeName<T>() + " second copy destroys its object");
            eng::Destroy(GetObject());
            return;
        }
        instance_ = self;
        if (keepAlive)
            eng::MarkSurvivor(GetObject());
    }

protected:
    SingletonComponent() = default;

    // Gives up the registration for good: Instance answers this component no more, neither from
    // the slot nor from the loaded scenes, so the next access finds or makes another while this
    // one finishes its own teardown.
    void LeaveSingletonSlot() {
        leftSlot_ = true;
        if (instance_.Get() == static_cast<T*>(this))
            instance_.Reset();
    }
    bool HasLeftSingletonSlot() const { return leftSlot_; }

private:
    // An object already marked for destruction counts as gone: a copy waking in the same frame
    // (the next scene's) must take over rather than destroy itself. So does one that left.
    static bool IsGoing(const T& component) {
        return component.leftSlot_ || component.IsPendingDestroy() ||
               component.GetObject().IsPendingDestroy();
    }
    static T* Registered() {
        T* registered = instance_.Get();
        return registered != nullptr && !IsGoing(*registered) ? registered : nullptr;
    }

    // A weak handle: once the object is destroyed the registration reads as none.
    static inline eng::Ref<T> instance_;
    bool leftSlot_ = false;
};

}  // namespace Marrowfen::Quillory
