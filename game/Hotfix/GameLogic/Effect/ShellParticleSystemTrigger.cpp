#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"

#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void ShellParticleSystemTrigger::SetCallback(std::function<void(const glm::vec3&)> callback) {
    mCallback = std::move(callback);
    _particleSystem = GetObject().GetComponent<eng::ParticleSystem>();
    _triggeredParticles.clear();
    _triggeredParticles.reserve(20);
    mAliveTimve = 0.f;
    if (_particleSystem != nullptr) {
        const auto& main = _particleSystem->main;
        // A non-positive speed would divide by zero; the engine keeps it above 0 anyway.
        const float speed = main.simulationSpeed > 0.f ? main.simulationSpeed : 1.f;
        mAliveTimve = main.startDelay * main.startDelayMultiplier +
                      (main.duration + main.startLifetime) / speed;
    }
}

void ShellParticleSystemTrigger::OnParticleTrigger(eng::ParticleSystem& system) {
    if (!mCallback || _particleSystem == nullptr || &system != _particleSystem)
        return;
    system.TriggerEnterParticles(_triggeredParticles);
    // The callback may replace itself; keep the one this report started with.
    const auto callback = mCallback;
    for (const eng::Particle& p : _triggeredParticles)
        callback(p.position);
}

}  // namespace Marrowfen::Quillory
