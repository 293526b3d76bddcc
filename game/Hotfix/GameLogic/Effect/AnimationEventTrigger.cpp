/*
 * Starts one delayed message per configured entry when an animator state is entered. Each delay
 * counts from that entry, so entries of 0.2 and 0.5 fire 0.3 s apart.
 */
#include "Hotfix/GameLogic/Effect/AnimationEventTrigger.h"

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/fx/named_messages.h"

namespace Marrowfen::Quillory {

void AnimationEventTrigger::OnStateEnter(eng::Animator& animator,
                                         const eng::AnimatorStateInfo& /*stateInfo*/,
                                         int /*layerIndex*/) {
    for (const CustomAE& ae : customAEs)
        TriggerEvent(eng::Ref<eng::Animator>(&animator), ae.TimeDelay, ae.MethodName, ae.StrParam)
            .Forget();
}

// The strings are taken by value because the coroutine outlives the loop that started it.
eng::Task<> AnimationEventTrigger::TriggerEvent(eng::Ref<eng::Animator> target, float timeDelay,
                                                std::string methodName, std::string inParam) {
    co_await eng::Delay(timeDelay);
    eng::Animator* live = target.Get();
    // An object already marked for destruction gets no message, even though its reference still
    // resolves.
    if (live == nullptr || live->IsPendingDestroy() || live->GetObject().IsPendingDestroy())
        co_return;
    eng::SendNamedMessage(live->GetObject(), methodName, inParam);
}

}  // namespace Marrowfen::Quillory
