// The presenter's own particle simulation: seeded per system, apart from the engine's source.
#include "engine/present/display_particles.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/platform/random.h"
#include "support/engine_fixture.h"

namespace {

class DisplayParticlesTest : public EngineTest {
protected:
    // Builds a playing system under an "Effects" root, so its object path is "Effects/" and the
    // name. A lifetime of 1 second at 50 a second settles at about 50 live particles, which the
    // expected counts rely on.
    eng::ParticleSystem& System(const char* name) {
        eng::GameObject& root = world().CreateObject("Effects");
        eng::GameObject& o = world().CreateObject(name, &root.GetTransform());
        auto& system = o.AddComponent<eng::ParticleSystem>();
        system.main.startLifetime = 1.f;
        system.main.startSpeed = 2.f;
        system.emission.rateOverTime = 50.f;
        system.shape.type = eng::ParticleShapeType::Sphere;
        system.Play();
        return system;
    }
    // 70 steps make one second, which is one full particle lifetime.
    static constexpr float kDelta = 1.f / 70.f;
};

std::vector<glm::vec3> Positions(const eng::DisplayParticleSim& sim) {
    std::vector<glm::vec3> out;
    for (const auto& p : sim.Particles())
        out.push_back(p.position);
    return out;
}

TEST_F(DisplayParticlesTest, TheSameSeedGivesTheSameParticlesAndTheEnginesSourceIsUntouched) {
    eng::ParticleSystem& system = System("Sparks");
    EXPECT_EQ(eng::ObjectPath(system.GetObject()), "Effects/Sparks");
    engine().Rng().Seed(7);
    // Works out the first value that seed 7 gives, using a separate generator. The engine's own
    // source must still return this value at the end, which it would not if the simulation had
    // drawn from it.
    const float expected = [] {
        eng::Random copy;
        copy.Seed(7);
        return copy.Value();
    }();
    eng::DisplayParticleSim a(eng::SeedOf("Effects/Sparks"));
    eng::DisplayParticleSim b(eng::SeedOf("Effects/Sparks"));
    eng::DisplayParticleSim other(eng::SeedOf("Effects/Smoke"));
    eng::DisplayParticles all;
    // A little over 14 seconds, far past the first lifetime, so the count is steady and many
    // particles have been replaced.
    for (int frame = 0; frame < 1000; ++frame) {
        a.Step(system, kDelta);
        b.Step(system, kDelta);
        other.Step(system, kDelta);
        all.Update(world(), kDelta);
    }
    ASSERT_FALSE(a.Particles().empty());
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_NE(Positions(a), Positions(other));
    ASSERT_NE(all.Of(system), nullptr);
    // The simulation held by the collection matches the one seeded by hand, particle for particle.
    EXPECT_EQ(Positions(*all.Of(system)), Positions(a)) << "seeded from the object path";
    // Lifetime 1 s at 50 a second: about 50 alive, never more than the cap.
    EXPECT_NEAR(static_cast<int>(a.Particles().size()), 50, 2);
    EXPECT_EQ(system.ParticleCount(), 0) << "the component's own particles are not touched";
    EXPECT_EQ(engine().Rng().Value(), expected) << "no draw from the engine's source";
}

TEST_F(DisplayParticlesTest, StopClearPauseAndBurstsActAsTheSystemSays) {
    eng::ParticleSystem& system = System("Sparks");
    // Below the 50 that the rate would reach, so the cap is what limits the count.
    system.display.maxParticles = 30;
    eng::DisplayParticleSim sim(1);
    for (int frame = 0; frame < 70; ++frame)
        sim.Step(system, kDelta);
    EXPECT_EQ(sim.Particles().size(), 30u) << "capped at the maximum";

    system.Pause();
    // Taken after the pause and before the next step, so any movement in that step would show.
    const auto held = Positions(sim);
    sim.Step(system, kDelta);
    EXPECT_EQ(Positions(sim), held) << "paused: nothing moves";

    system.Stop();
    sim.Step(system, kDelta);
    EXPECT_FALSE(sim.Particles().empty()) << "stopped: the live ones play out";
    // Another second outlasts the youngest particle, so a particle still alive here would be a new
    // one.
    for (int frame = 0; frame < 70; ++frame)
        sim.Step(system, kDelta);
    EXPECT_TRUE(sim.Particles().empty()) << "and no new ones come";

    // The system is stopped, so the five can come only from the burst and not from the rate.
    system.Emit(5);
    sim.Step(system, kDelta);
    EXPECT_EQ(sim.Particles().size(), 5u) << "a burst";
    system.Stop(true);
    sim.Step(system, kDelta);
    EXPECT_TRUE(sim.Particles().empty()) << "stop with clear";

    system.Play();
    // 0.1 s at 50 a second gives 5 particles.
    sim.Step(system, 0.1f);
    EXPECT_EQ(sim.Particles().size(), 5u) << "playing again emits at its rate";
    system.Clear();
    sim.Step(system, kDelta);
    // The system is still playing after the clear, and one step of 1/70 s yields about 0.7 of a
    // particle, so at most one new one may appear.
    EXPECT_LE(sim.Particles().size(), 1u);

    // A burst on the frame an effect appears, before its copy exists, still shows.
    system.Stop(true);
    system.Emit(7);
    // Created after the burst was asked for, so it has to pick up a request made before it
    // existed.
    eng::DisplayParticleSim late(2);
    late.Step(system, kDelta);
    EXPECT_EQ(late.Particles().size(), 7u);
}

TEST_F(DisplayParticlesTest, ColourFadesAndQuadsFaceTheirWay) {
    eng::ParticleSystem& system = System("Ring");
    system.main.startColor = {1, 0.5f, 1, 1};
    system.SetRendererColor({0.5f, 1, 1, 1});
    eng::DisplayParticle p;
    p.lifetime = 1.f;
    p.age = 0.1f;
    // Channels are multiplied: (1, 0.5, 1, 1) by (0.5, 1, 1, 1) gives (0.5, 0.5, 1, 1). At age 0.1
    // of 1 the fade has not begun, so alpha stays 1.
    const eng::Color young = eng::DisplayParticleSim::ColorOf(
        system, {p.position, {}, 0.1f, 1.f, 1.f, system.main.startColor});
    EXPECT_EQ(young, (eng::Color{0.5f, 0.5f, 1, 1})) << "start colour x renderer colour";
    // At age 0.85 of 1, 0.15 of life is left, and 0.15 / 0.3 gives an alpha of 0.5.
    const eng::Color old = eng::DisplayParticleSim::ColorOf(
        system, {p.position, {}, 0.85f, 1.f, 1.f, system.main.startColor});
    EXPECT_NEAR(old.a, 0.5f, 1e-4f) << "half way through the last 0.3 of life";

    // A camera tilted downwards, with three unit axes at right angles to each other. The tilt
    // makes a quad that lies flat differ from one that faces the camera.
    const glm::vec3 right(1, 0, 0), up(0, 0.6f, 0.8f), forward(0, -0.8f, 0.6f);
    const auto flat = eng::ParticleQuad(eng::ParticleRenderMode::Flat, {2, 0.01f, 3}, {}, 1.f,
                                        right, up, forward);
    for (const glm::vec3& corner : flat)
        EXPECT_FLOAT_EQ(corner.y, 0.01f) << "a flat particle lies on the ground";
    // Corners 0 and 2 are diagonal opposites, so a square of side 1 has them the square root of 2
    // apart.
    EXPECT_FLOAT_EQ(glm::distance(flat[0], flat[2]), std::sqrt(2.f));
    const auto facing = eng::ParticleQuad(eng::ParticleRenderMode::Billboard, {0, 0, 0}, {}, 2.f,
                                          right, up, forward);
    // The quad is centred on the origin, so a zero product with the view direction puts the corner
    // in the plane facing the camera.
    for (const glm::vec3& corner : facing)
        EXPECT_NEAR(glm::dot(corner, forward), 0.f, 1e-5f) << "a billboard faces the camera";
    const auto stretched = eng::ParticleQuad(eng::ParticleRenderMode::Stretched, {0, 0, 0},
                                             {5, 0, 0}, 1.f, right, up, forward);
    // The size is 1 and the velocity runs along x, so a distance above 1 between these corners
    // comes from the stretching.
    EXPECT_GT(std::abs(stretched[2].x - stretched[1].x), 1.f) << "longer along the velocity";
}

}  // namespace
