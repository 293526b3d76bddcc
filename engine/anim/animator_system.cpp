/*
 * Evaluates the registered animators once per frame in list order, blanking entries removed during
 * the walk so that indices hold until it ends.
 */
#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace eng {

void AnimatorSystem::Add(Animator* animator) {
    animators_.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end())
        return;
    if (stepping_) {
        *it = nullptr;  // the walk is by index: leave a hole, closed after it
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

void AnimatorSystem::Step(double scaledDelta) {
    stepping_ = true;
    // Fixed before the loop: an animator added by an Evaluate lands past the walked range.
    // Indexing also survives the reallocation such an addition can cause.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (animator != nullptr && animator->IsActiveAndEnabled() && !animator->IsPendingDestroy())
            animator->Evaluate(scaledDelta);
    }
    stepping_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

std::size_t AnimatorSystem::Count() const {
    // Holes left by removals during a step are not counted.
    return animators_.size() -
           static_cast<std::size_t>(std::count(animators_.begin(), animators_.end(), nullptr));
}

}  // namespace eng
