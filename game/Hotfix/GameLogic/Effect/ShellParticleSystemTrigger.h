#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fx/particle_system.h"

namespace Marrowfen::Quillory {

// Tells the shell skill where the shell's particles land: one callback per particle that
// enters a trigger volume, in the order reported. Passive until SetCallback.
class ShellParticleSystemTrigger : public eng::Component, public eng::ParticleTriggerListener {
public:
    std::function<void(const glm::vec3&)> mCallback;
    eng::ParticleSystem* _particleSystem = nullptr;
    std::vector<eng::Particle> _triggeredParticles;
    float mAliveTimve = 0.f;

    float AliveTime() const { return mAliveTimve; }
    void SetCallback(std::function<void(const glm::vec3&)> callback);
    void OnParticleTrigger(eng::ParticleSystem& system) override;
};

// The shell skill's fall effect: points at the template's relay.
class ShellComponent : public eng::Component {
public:
    eng::Ref<ShellParticleSystemTrigger> Trigger;
};

}  // namespace Marrowfen::Quillory
