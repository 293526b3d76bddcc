#include "engine/fx/particle_system.h"

#include "engine/core/object.h"

namespace eng {

float MinMaxCurve::Evaluate(float t) const {
    if (mode == MinMaxCurveMode::Constant)
        return constant;
    return Curve().Evaluate(t) * curveMultiplier;
}

void ParticleSystem::OnEnabled() {
    if (main.playOnWake) {
        Clear();
        Play();
    }
}

void ParticleSystem::OnDisabled() {
    Stop(true);
}

void ParticleSystem::Play() {
    state_ = ParticlePlayState::Playing;
}

void ParticleSystem::Stop(bool clear) {
    state_ = ParticlePlayState::Stopped;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Pause() {
    if (state_ == ParticlePlayState::Playing)
        state_ = ParticlePlayState::Paused;
}

void ParticleSystem::Emit(int count) {
    const glm::vec3 at = GetTransform().Position();
    const glm::vec3 dir = GetTransform().Forward();
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = at;
        p.velocity = dir * main.startSpeed;
        p.remainingLifetime = main.startLifetime;
        p.startLifetime = main.startLifetime;
        p.startSize = main.startSize;
        p.color = main.startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::DeliverTriggerEnter(const std::vector<glm::vec3>& positions) {
    entered_.clear();
    for (const auto& pos : positions) {
        Particle p;
        p.position = pos;
        p.remainingLifetime = main.startLifetime;
        p.startLifetime = main.startLifetime;
        p.startSize = main.startSize;
        p.color = main.startColor;
        entered_.push_back(p);
    }
    // Listeners may add or remove components while hearing the report: walk a snapshot.
    std::vector<ParticleTriggerListener*> listeners;
    auto& object = GetObject();
    for (int i = 0; i < object.ComponentCount(); ++i) {
        if (auto* l = dynamic_cast<ParticleTriggerListener*>(object.ComponentAt(i)))
            listeners.push_back(l);
    }
    for (auto* l : listeners)
        l->OnParticleTrigger(*this);
    entered_.clear();
}

int ParticleSystem::TriggerEnterParticles(std::vector<Particle>& out) const {
    out = entered_;
    return static_cast<int>(out.size());
}

std::vector<ParticleSystem*> ParticleSystemsUnder(const GameObject* root, bool includeInactive) {
    if (root == nullptr)
        return {};
    return root->GetComponentsInChildren<ParticleSystem>(includeInactive);
}

void PlayParticlesUnder(const GameObject* root, bool includeInactive) {
    for (auto* ps : ParticleSystemsUnder(root, includeInactive))
        ps->Play();
}

void StopParticlesUnder(const GameObject* root, bool clear, bool includeInactive) {
    for (auto* ps : ParticleSystemsUnder(root, includeInactive))
        ps->Stop(clear);
}

void ClearParticlesUnder(const GameObject* root, bool includeInactive) {
    for (auto* ps : ParticleSystemsUnder(root, includeInactive))
        ps->Clear();
}

void PauseParticlesUnder(const GameObject* root, bool includeInactive) {
    for (auto* ps : ParticleSystemsUnder(root, includeInactive))
        ps->Pause();
}

}  // namespace eng
