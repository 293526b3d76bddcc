/*
 * Runs timed interpolations, each with one state shared by the system's list and its handles. The
 * per-frame step advances elapsed time, eases the progress and passes it to a write function. A
 * tween leaves the running phase at most once: finished, with its callback run before its awaiters
 * are released, or killed, with awaiters cancelled. The list drops ended states, while handles
 * keep theirs readable. The ready-made forms read their start value at the call and need a current
 * engine.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/rect_box.h"

namespace eng {

namespace detail {
struct TweenState {
    enum class Phase { Running, Finished, Killed };

    Ref<GameObject> object;
    Ref<WorldItem> target;
    bool tied = false;  // to an object's life
    // Recorded apart from target, since an empty Ref alone cannot tell a lost target from one
    // never given.
    bool hasTarget = false;
    float duration = 0.f;
    double elapsed = 0.0;
    EaseKind ease = kDefaultEase;
    bool unscaled = false;
    Phase phase = Phase::Running;
    // Receives the eased fraction and whether this is the final write.
    std::function<void(float, bool)> apply;
    std::function<void()> onComplete;
    CompletionSource<> done;

    // A tween without an owner is never considered gone; it runs until it finishes or is killed.
    bool TargetGone() const {
        if (!tied)
            return false;
        GameObject* o = object.Get();
        if (o == nullptr || o->IsPendingDestroy())
            return true;
        return hasTarget && !target;
    }

    // Ends early: nothing more is written or called, awaiters end by cancellation.
    void EndKilled() {
        // Repeat calls do nothing, and a finished tween stays finished.
        if (phase != Phase::Running)
            return;
        // Set before cancelling, since awaiters may resume inside TrySetCanceled and must already
        // see the tween as killed.
        phase = Phase::Killed;
        apply = nullptr;
        onComplete = nullptr;
        done.TrySetCanceled();
    }
};
}  // namespace detail

namespace {

using detail::TweenState;

// Logs an exception derived from std::exception, so that one failing write or callback does not
// stop the tweens after it.
template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

TweenSystem& CurrentTweens() {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        throw InvalidOperationError("tweens need a running engine");
    return engine->Tweens();
}

template <typename T>
Tween StartValue(GameObject* owner, WorldItem* target, T start, T end, float duration,
                 std::function<void(T)> set) {
    // The last write passes end itself, as start + (end - start) can miss it by rounding. From 10
    // to 20, an eased fraction of 0.75 gives 17.5.
    return CurrentTweens().Start(owner, target, duration,
                                 [start, end, set = std::move(set)](float eased, bool atEnd) {
                                     set(atEnd ? end : start + (end - start) * eased);
                                 });
}

}  // namespace

// Handle ---------------------------------------------------------------------------------------

bool Tween::IsActive() const {
    return state_ && state_->phase == TweenState::Phase::Running;
}
bool Tween::IsFinished() const {
    return state_ && state_->phase == TweenState::Phase::Finished;
}
bool Tween::IsKilled() const {
    return state_ && state_->phase == TweenState::Phase::Killed;
}
void Tween::Kill() {
    // Only the state changes here; the list entry goes at the end of the next Step, or in a
    // KillAll made outside one.
    if (state_)
        state_->EndKilled();
}
Tween& Tween::SetEase(EaseKind kind) {
    if (state_)
        state_->ease = kind;
    return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
    if (state_)
        state_->unscaled = unscaled;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    // Ignored once the tween has ended, as the callback would never run. A second call replaces
    // the first callback.
    if (state_ && state_->phase == TweenState::Phase::Running)
        state_->onComplete = std::move(callback);
    return *this;
}
Task<> Tween::ToTask() const {
    if (!state_)
        throw InvalidOperationError("awaiting an empty tween handle");
    return state_->done.GetTask();
}
float Tween::Duration() const {
    return state_ ? state_->duration : 0.f;
}
double Tween::Elapsed() const {
    return state_ ? state_->elapsed : 0.0;
}

// System ---------------------------------------------------------------------------------------

TweenSystem::~TweenSystem() {
    // Awaiters still waiting belong to coroutines the scheduler has already destroyed.
    for (auto& t : tweens_) {
        // Handles may outlive the system; dropping the functions releases what they captured.
        t->apply = nullptr;
        t->onComplete = nullptr;
    }
}

Tween TweenSystem::Start(GameObject* object, WorldItem* target, float duration,
                         std::function<void(float, bool)> apply) {
    auto state = std::make_shared<TweenState>();
    // Without an object the target is not watched either, because TargetGone then answers false at
    // once.
    state->tied = object != nullptr;
    state->object = Ref<GameObject>(object);
    state->hasTarget = target != nullptr;
    state->target = Ref<WorldItem>(target);
    state->duration = duration;
    state->apply = std::move(apply);
    // Nothing is written yet; the first write comes from a later Step.
    tweens_.push_back(state);
    return Tween(std::move(state));
}

void TweenSystem::Step(double scaledDelta, double unscaledDelta) {
    stepping_ = true;
    // Tweens made by a write or a callback wait for the next phase.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Held by value: a write or callback may start tweens and so reallocate the list.
        std::shared_ptr<TweenState> t = tweens_[i];
        if (t->phase != TweenState::Phase::Running)
            continue;
        if (t->TargetGone()) {
            t->EndKilled();
            continue;
        }
        t->elapsed += t->unscaled ? unscaledDelta : scaledDelta;
        // Written as a negation so that a zero, negative or NaN duration ends on the first step.
        const bool atEnd = !(t->duration > 0.f) || t->elapsed >= static_cast<double>(t->duration);
        if (!atEnd) {
            // With a duration of 0.5 and 0.25 elapsed, progress is 0.5, which OutQuad turns into
            // 0.75.
            const float progress = static_cast<float>(t->elapsed / t->duration);
            const float eased = Ease(t->ease, std::min(progress, 1.f));
            if (t->apply)
                Guarded([&] { t->apply(eased, false); });
            continue;
        }
        if (t->apply)
            Guarded([&] { t->apply(1.f, true); });
        // A write may have killed it.
        if (t->phase != TweenState::Phase::Running)
            continue;
        // The phase changes before the callback runs, so a Kill from inside it does nothing and
        // awaiters still get a result.
        t->phase = TweenState::Phase::Finished;
        t->apply = nullptr;
        if (auto callback = std::move(t->onComplete)) {
            // A moved-from std::function has unspecified content, so it is emptied explicitly.
            t->onComplete = nullptr;
            Guarded(callback);
        }
        t->done.TrySetResult();
    }
    stepping_ = false;
    // Takes out tweens killed through their handles as well as those that finished in this walk.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) {
        return t->phase != TweenState::Phase::Running;
    });
}

int TweenSystem::KillAll(const GameObject& object) {
    const Ref<GameObject> key(const_cast<GameObject*>(&object));
    int killed = 0;
    // A kill may resume awaiters that start tweens: walk a copy.
    const auto snapshot = tweens_;
    for (const auto& t : snapshot) {
        // The phase is tested at each entry because an awaiter resumed by an earlier kill may have
        // ended a later one. Tweens started without an owner never match.
        if (t->tied && t->phase == TweenState::Phase::Running && t->object == key) {
            t->EndKilled();
            ++killed;
        }
    }
    // Step walks by index up to a fixed count, so erasing during it would shift entries under the
    // walk; it removes them itself at its end.
    if (!stepping_)
        std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) {
            return t->phase != TweenState::Phase::Running;
        });
    return killed;
}

// Ready forms ----------------------------------------------------------------------------------

Tween TweenValue(float start, float end, float duration, std::function<void(float)> set,
                 GameObject* owner) {
    return StartValue<float>(owner, nullptr, start, end, duration, std::move(set));
}

Tween TweenValue(glm::vec2 start, glm::vec2 end, float duration, std::function<void(glm::vec2)> set,
                 GameObject* owner) {
    return StartValue<glm::vec2>(owner, nullptr, start, end, duration, std::move(set));
}

Tween TweenValue(glm::vec3 start, glm::vec3 end, float duration, std::function<void(glm::vec3)> set,
                 GameObject* owner) {
    return StartValue<glm::vec3>(owner, nullptr, start, end, duration, std::move(set));
}

Tween TweenSize(ui::RectBox& box, glm::vec2 end, float duration) {
    Ref<ui::RectBox> ref(&box);
    // The box is passed as target too, so the tween is killed if the box goes while its object
    // stays.
    return StartValue<glm::vec2>(&box.GetObject(), &box, box.SizeDelta(), end, duration,
                                 [ref](glm::vec2 v) {
                                     if (ui::RectBox* b = ref.Get())
                                         b->SetSizeDelta(v);
                                 });
}

Tween TweenAnchoredPosition(ui::RectBox& box, glm::vec2 end, float duration) {
    Ref<ui::RectBox> ref(&box);
    return StartValue<glm::vec2>(&box.GetObject(), &box, box.AnchoredPosition(), end, duration,
                                 [ref](glm::vec2 v) {
                                     if (ui::RectBox* b = ref.Get())
                                         b->SetAnchoredPosition(v);
                                 });
}

Tween TweenAnchoredPositionX(ui::RectBox& box, float end, float duration) {
    Ref<ui::RectBox> ref(&box);
    return StartValue<float>(&box.GetObject(), &box, box.AnchoredPosition().x, end, duration,
                             [ref](float x) {
                                 // Reads y afresh on each write, so changes made to y while the
                                 // tween runs are kept.
                                 if (ui::RectBox* b = ref.Get())
                                     b->SetAnchoredPosition({x, b->AnchoredPosition().y});
                             });
}

Tween TweenPosition(Transform& transform, glm::vec3 end, float duration) {
    Ref<Transform> ref(&transform);
    return StartValue<glm::vec3>(&transform.GetObject(), &transform, transform.Position(), end,
                                 duration, [ref](glm::vec3 p) {
                                     if (Transform* t = ref.Get())
                                         t->SetPosition(p);
                                 });
}

Tween TweenScale(Transform& transform, float end, float duration) {
    Ref<Transform> ref(&transform);
    // Starts from x alone but writes all three axes: a scale of (1, 2, 1) becomes uniform at the
    // first write.
    return StartValue<float>(&transform.GetObject(), &transform, transform.LocalScale().x, end,
                             duration, [ref](float s) {
                                 if (Transform* t = ref.Get())
                                     t->SetLocalScale(glm::vec3(s));
                             });
}

int KillTweens(const GameObject& object) {
    return CurrentTweens().KillAll(object);
}

}  // namespace eng
