#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// One delayed message of an animator state.
struct CustomAE {
    float TimeDelay = 0.f;  // seconds of game time
    std::string MethodName;
    std::string StrParam;
};

// Sends named messages to the animator's object some time after a state is entered. Every
// entry starts its own set of waits; nothing cancels them.
class AnimationEventTrigger : public eng::StateBehaviour {
public:
    std::vector<CustomAE> customAEs;

    void OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    // Waits `timeDelay` of game time, then sends `methodName` with `inParam` when the animator
    // still exists. The animator is held weakly, so a task started late is safe too.
    static eng::Task<> TriggerEvent(eng::Ref<eng::Animator> animator, float timeDelay,
                                    std::string methodName, std::string inParam);
};

}  // namespace Marrowfen::Quillory
