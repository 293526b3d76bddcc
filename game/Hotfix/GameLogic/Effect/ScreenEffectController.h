#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"

namespace Marrowfen::Quillory {

// Picks and tints the full-screen effect of the local player's role on a combat screen.
class ScreenEffectController : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> Role1002Eft;
    eng::Ref<eng::ParticleSystem> Role1003Eft;
    eng::Ref<eng::ParticleSystem> curSuitableEft;

    // The aspect ratio the effects were authored for.
    static constexpr float kAuthoredAspect = 2.3888f;

    void Initialize();
    void ShowEffect(bool inIsShow);
};

}  // namespace Marrowfen::Quillory
