#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Animator;

// The animators of one engine, in creation order, and their frame phase: each animator active
// and enabled at its turn evaluates once by the frame's scaled delta. Animators made during the
// phase wait for the next frame.
class AnimatorSystem {
public:
    // Animators register themselves when made and leave when destroyed.
    void Add(Animator* animator);
    void Remove(Animator* animator);

    // The frame phase (the engine calls it after the routines).
    void Step(double scaledDelta);
    std::size_t Count() const;

private:
    std::vector<Animator*> animators_;
    bool stepping_ = false;
    bool holes_ = false;
};

}  // namespace eng
