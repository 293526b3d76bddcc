#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace eng {

class Animator;

// What a state behaviour learns about the state being entered.
struct AnimatorStateInfo {
    int nameHash = 0;
    float length = 0.f;  // seconds
};

// Logic attached to a state of an animator rather than to an object: told when the animator
// enters that state.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                              int /*layerIndex*/) {}
};

// Plays states on an object. Only the state-enter notification exists so far: entering a state
// tells each behaviour attached to it, in order.
class Animator : public Component {
public:
    struct State {
        AnimatorStateInfo info{};
        std::vector<std::shared_ptr<StateBehaviour>> behaviours;
    };
    std::vector<State> states;

    // Enters state `index` on `layerIndex`; false for an index out of range.
    bool EnterState(int index, int layerIndex = 0);
};

}  // namespace eng
