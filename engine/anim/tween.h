#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/ease.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {

class GameObject;
class Transform;
namespace ui {
class RectBox;
}

namespace detail {
struct TweenState;
}

// A handle to one running tween; copies share it, a default handle names none. A tween moves
// one value from where it stood when the tween was made to an end value over a duration, written
// once a frame in the engine's tween phase (see engine.cpp).
class Tween {
public:
    Tween() = default;

    bool Valid() const { return state_ != nullptr; }
    // Neither finished nor ended early.
    bool IsActive() const;
    // Reached its end value (its callback has run).
    bool IsFinished() const;
    // Killed, or its object was destroyed first.
    bool IsKilled() const;
    // Writes nothing more and runs no callback; its awaiters end by cancellation. Nothing once
    // the tween has ended.
    void Kill();

    // Settings, read at each step (so they may follow the creation in the same frame).
    Tween& SetEase(EaseKind kind);
    // Unscaled frame time instead of the scaled one.
    Tween& SetUnscaled(bool unscaled = true);
    // Runs once, on the step that writes the end value.
    Tween& OnComplete(std::function<void()> callback);

    // Ends when the tween reaches its end, or throws OperationCanceled when it is killed or
    // its object is destroyed (at once when that already happened).
    Task<> ToTask() const;

    float Duration() const;
    double Elapsed() const;

private:
    friend class TweenSystem;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TweenState> state_;
};

// The running tweens of one engine and their phase: each step adds the frame's delta (scaled
// unless the tween asks for unscaled time) and writes start + (end - start) * ease(min(elapsed /
// duration, 1)); the step that reaches the duration writes the end value exactly, runs the
// callback and completes the awaiters. A duration of 0 or less ends on the first step. Tweens
// step in creation order, so of several driving one property the later write wins; tweens made
// during the phase start with the next one.
class TweenSystem {
public:
    TweenSystem() = default;
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // `apply` writes the value for an eased fraction (the exact end when `end` is set). With an
    // `object`, the tween ends by cancellation at the first step that finds the object (or the
    // `target` component or transform, when given) destroyed or being destroyed.
    Tween Start(GameObject* object, WorldItem* target, float duration,
                std::function<void(float eased, bool end)> apply);

    // The tween phase.
    void Step(double scaledDelta, double unscaledDelta);
    // Kills every tween of the object; answers how many.
    int KillAll(const GameObject& object);
    std::size_t Count() const { return tweens_.size(); }

private:
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    bool stepping_ = false;
};

// Free values: `set` receives each step's value. `owner`, when given, ties the tween to that
// object's life and to KillTweens of it.
Tween TweenValue(float start, float end, float duration, std::function<void(float)> set,
                 GameObject* owner = nullptr);
Tween TweenValue(glm::vec2 start, glm::vec2 end, float duration, std::function<void(glm::vec2)> set,
                 GameObject* owner = nullptr);
Tween TweenValue(glm::vec3 start, glm::vec3 end, float duration, std::function<void(glm::vec3)> set,
                 GameObject* owner = nullptr);

// Ready forms, each starting from the property's value now: a rect box's size (its size delta,
// the size of a box anchored at one point), its anchored position (both axes, or x only), an
// object's world position and its uniform local scale (from its x scale).
Tween TweenSize(ui::RectBox& box, glm::vec2 end, float duration);
Tween TweenAnchoredPosition(ui::RectBox& box, glm::vec2 end, float duration);
Tween TweenAnchoredPositionX(ui::RectBox& box, float end, float duration);
Tween TweenPosition(Transform& transform, glm::vec3 end, float duration);
Tween TweenScale(Transform& transform, float end, float duration);

// Kills every tween of the object (those of its components and transform included).
int KillTweens(const GameObject& object);

}  // namespace eng
