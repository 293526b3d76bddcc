#include "engine/anim/state_behaviour.h"

namespace eng {

bool Animator::EnterState(int index, int layerIndex) {
    if (index < 0 || index >= static_cast<int>(states.size()))
        return false;
    // A behaviour may change the list; walk a copy of what was attached at entry.
    const State state = states[static_cast<std::size_t>(index)];
    for (const auto& behaviour : state.behaviours)
        if (behaviour)
            behaviour->OnStateEnter(*this, state.info, layerIndex);
    return true;
}

}  // namespace eng
