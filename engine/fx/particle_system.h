#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/curve.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/fx/material_slot.h"

namespace eng {

class GameObject;
class ParticleSystem;

// A value that is either one constant or a curve over the particle's normalised age (0..1),
// scaled by a multiplier.
enum class MinMaxCurveMode { Constant = 0, Curve = 1 };

struct MinMaxCurve {
    MinMaxCurveMode mode = MinMaxCurveMode::Constant;
    float constant = 1.f;
    // The keys of the curve mode (kept as plain data so templates can carry them).
    std::vector<Keyframe> keys{};
    float curveMultiplier = 1.f;

    AnimationCurve Curve() const { return AnimationCurve(keys); }
    void SetCurve(const AnimationCurve& curve) { keys = curve.Keys(); }
    // The constant, or curve(t) × multiplier.
    float Evaluate(float t) const;
};

struct ParticleMainSettings {
    float duration = 5.f;  // seconds of one emission cycle
    bool looping = true;
    float startDelay = 0.f;  // seconds, constant
    float startDelayMultiplier = 1.f;
    float startLifetime = 5.f;  // seconds, constant
    float startSpeed = 5.f;     // units per second
    float startSize = 1.f;      // units, constant
    Color startColor = Color::White();
    float simulationSpeed = 1.f;  // playback rate; above 0
    // Plays whenever the system becomes active and enabled (each show of a pooled effect).
    bool playOnWake = true;
};

// A fixed number of particles that land, each reported once through DeliverTriggerEnter:
// landing k of n comes at start delay × multiplier + start lifetime ÷ simulation speed + k ×
// duration ÷ (n × simulation speed) seconds of game time after the start, at a point drawn
// then, uniformly in a disc of `radius` (metres, around the system), from the engine's seeded
// random source. No landings when count is 0.
struct ParticleLandingSettings {
    int count = 0;
    float radius = 0.f;
};

enum class ParticleShapeType {
    Sphere = 0,
    Hemisphere = 1,
    Cone = 2,
    Box = 3,
    Circle = 4,
    Edge = 5
};

struct ParticleShapeSettings {
    bool enabled = true;
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1.f;
    float length = 5.f;
    glm::vec3 scale{1.f};
};

struct ParticleEmissionSettings {
    bool enabled = true;
    float rateOverTime = 10.f;  // particles per second
};

struct ParticleSizeOverLifetime {
    bool enabled = false;
    // Off: x is the size on every axis.
    bool separateAxes = false;
    MinMaxCurve x{};
    MinMaxCurve y{};
    MinMaxCurve z{};
};

// How the windowed presenter draws a system's particles (its own display simulation, apart
// from Particles()): facing the camera, lying on the ground, or stretched along the velocity;
// blended by alpha or added; fading out over the last `fadeOut` of each life; moving in the
// world or with the system's object; at most `maxParticles` (4096 at most) alive.
enum class ParticleRenderMode { Billboard = 0, Flat = 1, Stretched = 2 };
enum class ParticleBlend { Alpha = 0, Additive = 1 };
enum class ParticleSimulationSpace { World = 0, Local = 1 };
struct ParticleDisplaySettings {
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    ParticleBlend blend = ParticleBlend::Alpha;
    float fadeOut = 0.3f;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    int maxParticles = 256;
    static constexpr int kMostParticles = 4096;
};

// One live particle (nothing simulates them yet; emission and trigger reports create them).
struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    float remainingLifetime = 0.f;
    float startLifetime = 0.f;
    float startSize = 1.f;
    Color color = Color::White();
};

// Implemented by components that want to hear when particles of a system on their object enter
// trigger volumes; they fetch the particles with TriggerEnterParticles.
class ParticleTriggerListener {
public:
    virtual ~ParticleTriggerListener() = default;
    virtual void OnParticleTrigger(ParticleSystem& system) = 0;
};

enum class ParticlePlayState { Stopped = 0, Playing = 1, Paused = 2 };

// Particle effect settings and play state, as data: no simulation or drawing happens here.
class ParticleSystem : public Component {
public:
    ParticleMainSettings main{};
    ParticleShapeSettings shape{};
    ParticleEmissionSettings emission{};
    ParticleSizeOverLifetime sizeOverLifetime{};
    ParticleLandingSettings landing{};
    ParticleDisplaySettings display{};
    // The material the particles are drawn with ("material" in scene data); its colour is the
    // renderer colour (RendererColor).
    MaterialSlot rendererMaterial{};

    // The main colour of the renderer's material (white without one); setting it changes only
    // this system's own copy.
    Color RendererColor() const { return rendererMaterial.GetColor(); }
    void SetRendererColor(const Color& color) { rendererMaterial.SetColor(color); }

    // Starts (or continues a paused system); emitting until stopped. A start sets the landing
    // schedule; a paused system holds it and stopping drops what has not landed.
    void Play();
    // Ends emission; with clear the live particles go too.
    void Stop(bool clear = false);
    // Removes every live particle; the play state is unchanged.
    void Clear();
    // Holds the system where it is; Play continues it.
    void Pause();

    ParticlePlayState State() const { return state_; }
    bool IsPlaying() const { return state_ == ParticlePlayState::Playing; }
    bool IsPaused() const { return state_ == ParticlePlayState::Paused; }
    bool IsStopped() const { return state_ == ParticlePlayState::Stopped; }
    bool IsEmitting() const { return state_ == ParticlePlayState::Playing; }

    // Adds count particles at the object's position with the start values.
    void Emit(int count);
    // Counters a display copy follows: particles emitted by Emit, clears, and starts from
    // stopped, since the system was made.
    std::uint64_t EmittedCount() const { return emitted_; }
    std::uint64_t ClearCount() const { return clears_; }
    std::uint64_t StartCount() const { return starts_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }

    // Reports particles at these positions as having entered trigger volumes: every listener
    // component on this object hears it once, in component order.
    void DeliverTriggerEnter(const std::vector<glm::vec3>& positions);
    // The particles of the report being delivered (empty outside one); returns their count.
    int TriggerEnterParticles(std::vector<Particle>& out) const;

    void OnEnabled() override;
    // A system switched off (its object deactivated) stops and loses its particles.
    void OnDisabled() override;
    // Delivers the landings that are due.
    void OnFrame() override;
    // Landings still to come.
    int PendingLandings() const { return static_cast<int>(landings_.size() - nextLanding_); }

private:
    struct Landing {
        double at = 0.0;
    };
    void ScheduleLandings();
    std::vector<Landing> landings_;
    std::size_t nextLanding_ = 0;
    double playTime_ = 0.0;

    ParticlePlayState state_ = ParticlePlayState::Stopped;
    std::uint64_t emitted_ = 0;
    std::uint64_t clears_ = 0;
    std::uint64_t starts_ = 0;
    std::vector<Particle> particles_;
    std::vector<Particle> entered_;
};

// The same operations on every system of an object and its descendants (inactive ones only when
// asked). A null root does nothing.
std::vector<ParticleSystem*> ParticleSystemsUnder(const GameObject* root, bool includeInactive);
void PlayParticlesUnder(const GameObject* root, bool includeInactive);
void StopParticlesUnder(const GameObject* root, bool clear, bool includeInactive);
void ClearParticlesUnder(const GameObject* root, bool includeInactive);
void PauseParticlesUnder(const GameObject* root, bool includeInactive);

}  // namespace eng
