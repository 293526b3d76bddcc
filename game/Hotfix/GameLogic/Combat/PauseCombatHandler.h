#pragma once

#include <optional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class OnPauseGame;
}

// Freezes a match scene's decoration while the combat settings screen is open: the animators
// and particle systems below its object that were active when it woke.
class PauseCombatHandler : public eng::Component {
public:
    void OnWake() override;
    void OnDestroyed() override;

    const std::vector<eng::Ref<eng::Animator>>& Animators() const { return animators_; }
    const std::vector<eng::Ref<eng::ParticleSystem>>& ParticleSystems() const { return particles_; }

private:
    void OnPauseGame(const CombatEventDefine::OnPauseGame& message);

    std::optional<eng::ListenerGroup> group_;
    std::vector<eng::Ref<eng::Animator>> animators_;
    std::vector<eng::Ref<eng::ParticleSystem>> particles_;
};

}  // namespace Marrowfen::Quillory
