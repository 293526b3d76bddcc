#pragma once
// The particles the windowed presenter draws: a simulation of its own per particle system,
// apart from the component's Particles(), with its own random source seeded from the system's
// object path. It only reads the world and never draws from the engine's seeded source, so a
// windowed run plays exactly as a headless one.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"

namespace eng {

class World;

struct DisplayParticle {
    glm::vec3 position{0.f};  // world, or local to the system in local simulation space
    glm::vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    Color color = Color::White();
};

// One system's display copy.
class DisplayParticleSim {
public:
    explicit DisplayParticleSim(std::uint64_t seed);
    // Advances by `delta` seconds of scaled game time (times the system's simulation speed):
    // emission while playing, Emit bursts, Stop, Clear and Pause as the system reports them.
    void Step(const ParticleSystem& system, float delta);
    const std::vector<DisplayParticle>& Particles() const { return particles_; }
    // A particle's size and colour at its age (size over lifetime, the renderer colour, the
    // fade over the last part of its life).
    static float SizeOf(const ParticleSystem& system, const DisplayParticle& p);
    static Color ColorOf(const ParticleSystem& system, const DisplayParticle& p);

private:
    float Next();  // uniform 0..1
    void Spawn(const ParticleSystem& system, int count);

    std::uint64_t state_;
    std::vector<DisplayParticle> particles_;
    double playTime_ = 0.0;
    double emitDebt_ = 0.0;
    std::uint64_t seenEmitted_ = 0;
    std::uint64_t seenClears_ = 0;
    std::uint64_t seenStarts_ = 0;
    bool first_ = true;
};

// The display copies of every active particle system in the world, made as systems appear and
// dropped as they go.
class DisplayParticles {
public:
    void Update(World& world, float delta);
    // The copy of a system; null before its first update.
    const DisplayParticleSim* Of(const ParticleSystem& system) const;
    std::size_t Count() const { return sims_.size(); }

private:
    struct Entry {
        Ref<ParticleSystem> system;
        DisplayParticleSim sim;
        std::uint64_t frame = 0;
    };
    std::map<const ParticleSystem*, Entry> sims_;
    std::uint64_t frame_ = 0;
};

// "Root/Child/Object": the names from the root down, the seed of a system's generator.
std::string ObjectPath(const GameObject& object);
std::uint64_t SeedOf(const std::string& path);

// The four corners of a particle's quad (counter-clockwise from lower left) for a camera with
// these world axes: facing the camera (Billboard), lying on the ground (Flat), or stretched
// along the velocity (Stretched).
std::array<glm::vec3, 4> ParticleQuad(ParticleRenderMode mode, const glm::vec3& centre,
                                      const glm::vec3& velocity, float size,
                                      const glm::vec3& cameraRight, const glm::vec3& cameraUp,
                                      const glm::vec3& cameraForward);

}  // namespace eng
