#pragma once

namespace eng {

class Animator;

// What a state behaviour learns about its state.
struct AnimatorStateInfo {
    int nameHash = 0;
    float length = 0.f;          // seconds of one normalised unit (the clip's length)
    float normalizedTime = 0.f;  // time in the state ÷ length; past 1 once a clip has run out
    float speed = 1.f;           // the state's speed times its speed parameter
    bool loop = false;
};

// Logic attached to a state of an animator's graph rather than to an object. Each animator makes
// its own instances; they hear of their state in this order: enter, update after each evaluation
// that advanced it, exit when a transition or EnterState leaves it. A reset (ResetToDefaults,
// re-enabling, a new graph) drops the states without an exit.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                              int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                               int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                             int /*layerIndex*/) {}
};

}  // namespace eng
