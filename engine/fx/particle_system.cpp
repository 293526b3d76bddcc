/*
 * Keeps a particle system's play state, its emitted particles and a timetable of landings. Play
 * builds the timetable when it leaves Stopped; OnFrame advances a clock while playing and passes
 * each due landing to DeliverTriggerEnter, during which listeners fetch the particles with
 * TriggerEnterParticles. Pausing keeps timetable and clock, while Stop drops the timetable.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace eng {

float MinMaxCurve::Evaluate(float t) const {
    if (mode == MinMaxCurveMode::Constant)
        return constant;
    // Curve() builds a new AnimationCurve from the keys on each call.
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
    // Only a start from Stopped is counted and scheduled; from Paused the old timetable and clock
    // carry on.
    if (state_ == ParticlePlayState::Stopped) {
        ++starts_;
        ScheduleLandings();
    }
    state_ = ParticlePlayState::Playing;
}

void ParticleSystem::ScheduleLandings() {
    landings_.clear();
    nextLanding_ = 0;
    playTime_ = 0.0;
    const int n = landing.count;
    if (n <= 0)
        return;
    // A speed of 0 or below cannot serve as a divisor here, so it counts as 1.
    const double speed = main.simulationSpeed > 0.f ? main.simulationSpeed : 1.0;
    // With the default settings and a count of 5, landings come at 5, 6, 7, 8 and 9 seconds; at
    // speed 2 they come at 2.5, 3, 3.5, 4 and 4.5.
    const double first = main.startDelay * main.startDelayMultiplier + main.startLifetime / speed;
    landings_.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        landings_.push_back({first + k * main.duration / (n * speed)});
}

void ParticleSystem::OnFrame() {
    if (state_ != ParticlePlayState::Playing || nextLanding_ >= landings_.size())
        return;
    Engine* engine = Engine::Current();
    playTime_ += engine->Clock().DeltaTime();
    const glm::vec3 at = GetTransform().Position();
    while (nextLanding_ < landings_.size() && landings_[nextLanding_].at <= playTime_) {
        // Advanced before delivery, because a listener may call Stop or Play and reset the index;
        // advancing afterwards would skip the first landing of a new timetable.
        ++nextLanding_;
        // Each point is drawn when it lands, in landing order, so an effect shown only for a
        // moment (a pooled or preloaded one) takes nothing from the seeded source. Uniform over
        // the disc: the radius goes with the square root.
        const float r = landing.radius * std::sqrt(engine->Rng().Value());
        const float a = engine->Rng().Value() * 6.2831853f;
        DeliverTriggerEnter({at + glm::vec3(r * std::cos(a), 0.f, r * std::sin(a))});
        // A listener may have paused or stopped the system. After a pause the remaining landings
        // stay in the timetable for later.
        if (state_ != ParticlePlayState::Playing)
            break;
    }
}

void ParticleSystem::Stop(bool clear) {
    state_ = ParticlePlayState::Stopped;
    landings_.clear();
    nextLanding_ = 0;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() {
    ++clears_;
    particles_.clear();
}

void ParticleSystem::Pause() {
    if (state_ == ParticlePlayState::Playing)
        state_ = ParticlePlayState::Paused;
}

void ParticleSystem::Emit(int count) {
    // Without the clamp a negative count would wrap to a huge unsigned number; the loop below
    // simply does not run for one.
    emitted_ += static_cast<std::uint64_t>(std::max(count, 0));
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
    // Reported particles go into `entered_` alone, so ParticleCount and Particles do not include
    // them.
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
    // This check also covers the four helpers below, which then loop over an empty list.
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
