/*
 * Collects the animators and particle systems below its object once on waking, then stops or
 * resumes them whenever the pause message arrives on the listener group.
 */
#include "Hotfix/GameLogic/Combat/PauseCombatHandler.h"

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void PauseCombatHandler::OnWake() {
    group_.emplace();
    group_->Add<CombatEventDefine::OnPauseGame>(ENG_METHOD(this, &PauseCombatHandler::OnPauseGame));
    for (eng::Animator* animator : GetObject().GetComponentsInChildren<eng::Animator>())
        animators_.emplace_back(animator);
    for (eng::ParticleSystem* particles :
         GetObject().GetComponentsInChildren<eng::ParticleSystem>())
        particles_.emplace_back(particles);
}

void PauseCombatHandler::OnPauseGame(const CombatEventDefine::OnPauseGame& message) {
    // A message that arrives while the object is inactive changes nothing.
    if (!GetObject().ActiveInHierarchy())
        return;
    // Children added after OnWake are not in the lists; entries whose reference gives null are
    // skipped.
    for (const auto& ref : animators_)
        if (eng::Animator* animator = ref.Get())
            animator->speed = message.MIsPause ? 0.f : 1.f;
    for (const auto& ref : particles_)
        if (eng::ParticleSystem* particles = ref.Get()) {
            if (message.MIsPause)
                particles->Pause();
            else
                particles->Play();
        }
}

void PauseCombatHandler::OnDestroyed() {
    // Empty if OnWake never ran.
    if (group_)
        group_->RemoveAllListener();
}

}  // namespace Marrowfen::Quillory
