/*
 * Simulates and shapes particles for display, apart from the particle systems themselves, which
 * are only read. Once per frame each active system is matched to its own simulation, which
 * compares the system's counters with those it last saw to notice clears, restarts and bursts,
 * then ages, removes and spawns particles. Random draws come from a generator seeded with the
 * object's path in the hierarchy. Size, colour and quad corners are worked out on request from a
 * particle's current state.
 */
#include "engine/present/display_particles.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.2831853f;
// Half-angle of a cone's spread: ours, a moderate fan.
constexpr float kConeAngle = 0.436f;  // 25 degrees

}  // namespace

// Walks up the parents and puts each name in front, giving text such as Ship/Engine/Smoke. Objects
// with equal paths get equal seeds.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent())
        path = t->GetObject().Name() + "/" + path;
    return path;
}

std::uint64_t SeedOf(const std::string& path) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Zero is replaced because the xorshift generator would never leave it.
    return h != 0 ? h : 1;
}

DisplayParticleSim::DisplayParticleSim(std::uint64_t seed) : state_(seed != 0 ? seed : 1) {}

float DisplayParticleSim::Next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 2685821657736338717ull;
    // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and below 1; the
    // largest is 16777215/16777216.
    return static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
}

void DisplayParticleSim::Spawn(const ParticleSystem& system, int count) {
    const Transform& t = system.GetTransform();
    const bool local = system.display.simulationSpace == ParticleSimulationSpace::Local;
    const int most =
        std::clamp(system.display.maxParticles, 0, ParticleDisplaySettings::kMostParticles);
    const ParticleShapeSettings& shape = system.shape;
    // At the cap, further particles are dropped and the living ones stay.
    for (int k = 0; k < count && static_cast<int>(particles_.size()) < most; ++k) {
        glm::vec3 offset(0.f);
        // Without a shape, particles start at the origin and head along +z; Box keeps this
        // direction too.
        glm::vec3 dir(0.f, 0.f, 1.f);
        if (shape.enabled) {
            switch (shape.type) {
                case ParticleShapeType::Sphere:
                case ParticleShapeType::Hemisphere: {
                    // An even z with an even angle spreads directions evenly over the sphere; z
                    // 0.6 gives a ring radius of 0.8. Hemisphere keeps z at 0 or above.
                    const float z =
                        shape.type == ParticleShapeType::Sphere ? Next() * 2.f - 1.f : Next();
                    const float a = Next() * kTwoPi;
                    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
                    dir = {r * std::cos(a), r * std::sin(a), z};
                    offset = dir * (shape.radius * Next());
                    break;
                }
                case ParticleShapeType::Cone: {
                    const float a = Next() * kTwoPi;
                    // The square root spreads points evenly over the disc: a draw of 0.25 gives
                    // radius 0.5, and that inner half holds a quarter of the area. The same point
                    // sets the tilt, from straight ahead at the centre to almost kConeAngle at the
                    // rim.
                    const float r = std::sqrt(Next());
                    const glm::vec2 disc(r * std::cos(a), r * std::sin(a));
                    offset = glm::vec3(disc * shape.radius, 0.f);
                    dir = glm::normalize(glm::vec3(disc * std::tan(kConeAngle), 1.f));
                    break;
                }
                case ParticleShapeType::Box:
                    offset = (glm::vec3(Next(), Next(), Next()) - 0.5f) * shape.scale;
                    break;
                case ParticleShapeType::Circle: {
                    const float a = Next() * kTwoPi;
                    const glm::vec3 radial(std::cos(a), std::sin(a), 0.f);
                    offset = radial * (shape.radius * std::sqrt(Next()));
                    dir = radial;
                    break;
                }
                case ParticleShapeType::Edge:
                    offset = {(Next() * 2.f - 1.f) * shape.radius, 0.f, 0.f};
                    dir = {0.f, 1.f, 0.f};
                    break;
            }
        }
        DisplayParticle p;
        // The floor keeps age / lifetime from dividing by zero.
        p.lifetime = std::max(system.main.startLifetime, 1e-3f);
        p.size = system.main.startSize;
        p.color = system.main.startColor;
        // Local particles stay in the system's own space. Others take its position and rotation
        // now, so moving the system later does not drag them along.
        if (local) {
            p.position = offset;
            p.velocity = dir * system.main.startSpeed;
        } else {
            p.position = t.Position() + t.Rotation() * offset;
            p.velocity = t.Rotation() * dir * system.main.startSpeed;
        }
        particles_.push_back(p);
    }
}

// The order matters: clears come before spawning so that a burst after a clear survives, and
// expired particles go first to make room under the cap.
void DisplayParticleSim::Step(const ParticleSystem& system, float delta) {
    if (first_) {
        // Clears and starts from before the copy was made are history; bursts since the last
        // clear still show (a burst on the frame an effect appears).
        first_ = false;
        seenClears_ = system.ClearCount();
        seenStarts_ = system.StartCount();
        // With 50 emitted and 12 still alive, this starts at 38, so those 12 appear as a burst in
        // this same step.
        seenEmitted_ = system.EmittedCount() - static_cast<std::uint64_t>(system.ParticleCount());
    }
    if (system.ClearCount() != seenClears_) {
        seenClears_ = system.ClearCount();
        particles_.clear();
    }
    // A restart makes the start delay count again but leaves living particles alone.
    if (system.StartCount() != seenStarts_) {
        seenStarts_ = system.StartCount();
        playTime_ = 0.0;
        emitDebt_ = 0.0;
    }
    // Bursts made during a pause are not marked as seen, so they appear once the system resumes.
    if (system.IsPaused())
        return;
    const float dt = delta * std::max(system.main.simulationSpeed, 0.f);
    for (DisplayParticle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const DisplayParticle& p) { return p.age >= p.lifetime; });
    if (system.EmittedCount() != seenEmitted_) {
        const auto burst = system.EmittedCount() - seenEmitted_;
        seenEmitted_ = system.EmittedCount();
        // The limit keeps the cast within int. Bursts show even when the system is not playing or
        // its emission is off.
        Spawn(system, static_cast<int>(std::min<std::uint64_t>(burst, 4096)));
    }
    if (!system.IsPlaying() || !system.emission.enabled)
        return;
    const double delay = system.main.startDelay * system.main.startDelayMultiplier;
    const double before = playTime_;
    playTime_ += dt;
    // Only the part of this step inside the emission window counts. With a delay of 0.5, a step
    // from 0.4 to 0.6 emits for 0.1 seconds; without looping the window closes at delay plus
    // duration.
    const double from = std::max(before, delay);
    double to = playTime_;
    if (!system.main.looping)
        to = std::min(to, delay + system.main.duration);
    if (to <= from)
        return;
    // Carries fractions between steps so low rates still emit: at 30 per second and steps of 0.02,
    // the debt is 0.6, then 1.2, which spawns one and keeps 0.2.
    emitDebt_ += (to - from) * std::max(system.emission.rateOverTime, 0.f);
    const int count = static_cast<int>(emitDebt_);
    emitDebt_ -= count;
    Spawn(system, count);
}

float DisplayParticleSim::SizeOf(const ParticleSystem& system, const DisplayParticle& p) {
    if (!system.sizeOverLifetime.enabled)
        return p.size;
    return p.size * system.sizeOverLifetime.x.Evaluate(std::clamp(p.age / p.lifetime, 0.f, 1.f));
}

Color DisplayParticleSim::ColorOf(const ParticleSystem& system, const DisplayParticle& p) {
    const Color tint = system.RendererColor();
    Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
    const float fade = std::clamp(system.display.fadeOut, 0.f, 1.f);
    const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    // With fadeOut 0.25, a particle at 0.9 of its life keeps (1 - 0.9) / 0.25 = 0.4 of its alpha.
    // The test for fade above 0 also prevents a division by zero.
    if (fade > 0.f && life > 1.f - fade)
        c.a *= std::clamp((1.f - life) / fade, 0.f, 1.f);
    return c;
}

// Systems that are inactive or gone miss this frame's stamp, so the last line removes their
// simulations; one that is enabled again starts over from the same seed.
void DisplayParticles::Update(World& world, float delta) {
    ++frame_;
    for (ParticleSystem* system : world.FindComponents<ParticleSystem>()) {
        if (!system->IsActiveAndEnabled())
            continue;
        auto it = sims_.find(system);
        if (it != sims_.end() && it->second.system.Get() != system) {
            sims_.erase(it);  // a new system at a freed one's address
            it = sims_.end();
        }
        if (it == sims_.end()) {
            const std::uint64_t seed = SeedOf(ObjectPath(system->GetObject()));
            it = sims_
                     .emplace(system,
                              Entry{Ref<ParticleSystem>(system), DisplayParticleSim(seed), frame_})
                     .first;
        }
        it->second.frame = frame_;
        it->second.sim.Step(*system, delta);
    }
    std::erase_if(sims_, [&](const auto& entry) { return entry.second.frame != frame_; });
}

const DisplayParticleSim* DisplayParticles::Of(const ParticleSystem& system) const {
    const auto it = sims_.find(&system);
    return it != sims_.end() && it->second.system.Get() == &system ? &it->second.sim : nullptr;
}

// Corners run round the quad from minus right, minus up. Flat lies in the xz plane whatever the
// camera does, and a Stretched particle that hardly moves falls back to facing the camera.
std::array<glm::vec3, 4> ParticleQuad(ParticleRenderMode mode, const glm::vec3& centre,
                                      const glm::vec3& velocity, float size,
                                      const glm::vec3& cameraRight, const glm::vec3& cameraUp,
                                      const glm::vec3& cameraForward) {
    const float h = size * 0.5f;
    glm::vec3 right = cameraRight * h;
    glm::vec3 up = cameraUp * h;
    if (mode == ParticleRenderMode::Flat) {
        right = {h, 0.f, 0.f};
        up = {0.f, 0.f, h};
    } else if (mode == ParticleRenderMode::Stretched && glm::length(velocity) > 1e-4f) {
        // Along the velocity, widened across it as seen from the camera; longer the faster.
        const glm::vec3 along = glm::normalize(velocity);
        glm::vec3 across = glm::cross(along, cameraForward);
        // Motion straight along the view leaves no cross direction, and normalizing a near-zero
        // vector would give unusable corners.
        if (glm::length(across) < 1e-4f)
            across = cameraRight;
        right = glm::normalize(across) * h;
        // Size 1 at speed 5 gives a half-length of 0.5 + 0.5 = 1, so the quad is 2 long and 1
        // wide.
        up = along * (h + 0.1f * glm::length(velocity) * size);
    }
    return {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
}

}  // namespace eng
