#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/routine.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;         // physics world
struct AnimationEvent;  // animator

// Base of every behaviour attached to an object. Hooks run on the main thread, in this order
// over a component's life (the frame loop in engine.cpp owns the per-frame order):
//   OnWake → OnEnabled → OnFirstFrame → {OnFixedStep, OnFrame, OnLateFrame, OnGui}* →
//   OnDisabled → OnDestroyed.
// An exception escaping a hook is logged and the loop goes on.
class Component : public WorldItem {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    // Enabling runs OnEnabled when woken and the object is active in the hierarchy; disabling
    // runs OnDisabled when OnEnabled had run.
    void SetEnabled(bool enabled);
    // Enabled, woken and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const { return enabledCalled_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }
    bool HasWoken() const { return woken_; }
    bool HasStarted() const { return started_; }
    // Rises with every component the world attaches: the creation order.
    std::uint64_t CreationOrder() const { return order_; }

    // The class's place in the fixed-step, frame and late-frame passes: ascending, ties in
    // creation order. Read once, when the component is attached; every class that does not
    // override it runs at 0.
    virtual int UpdateOrder() const { return 0; }

    // Cancelled just before OnDestroyed runs (already cancelled once destroyed).
    CancellationToken DestroyToken();

    // Starts a routine hosted by this component, run at once to its first wait. Refused (an
    // error is logged, an empty handle returned) on an object inactive in the hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Once, when added to an object active in the hierarchy, else at its first activation.
    virtual void OnWake() {}
    // After the wake while enabled on an active object, and whenever that becomes true again.
    virtual void OnEnabled() {}
    // Once, in the start phase of the first frame after the wake, before any per-frame hook.
    virtual void OnFirstFrame() {}
    // Each fixed step (0.02 s of scaled time), before the frame's first-frame hooks.
    virtual void OnFixedStep() {}
    // Each frame, after the first-frame hooks and before task continuations and routines.
    virtual void OnFrame() {}
    // Each frame, after routines.
    virtual void OnLateFrame() {}
    // Each frame, after late frame hooks, late-timing continuations and the camera brains.
    virtual void OnGui() {}
    // Mirror of OnEnabled; also before OnDestroyed.
    virtual void OnDisabled() {}
    // At the end of the frame the component or its object was destroyed in (only once woken).
    virtual void OnDestroyed() {}
    // When the application is paused or resumed (enabled components of active objects).
    virtual void OnPause(bool /*paused*/) {}
    // When the engine quits, before every object is destroyed.
    virtual void OnQuit() {}
    // Trigger volumes, from the physics world's fixed step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // Events placed on animation clips, from the animator.
    virtual void OnAnimationEvent(const AnimationEvent& /*event*/) {}

private:
    friend class World;
    friend class GameObject;

    GameObject* object_ = nullptr;
    std::uint32_t hookMask_ = 0xffffffffu;
    std::uint64_t order_ = 0;
    int updateOrder_ = 0;
    bool enabled_ = true;
    bool woken_ = false;
    bool enabledCalled_ = false;
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    bool batched_ = false;
    std::optional<CancellationSource> destroySource_;
};

}  // namespace eng
