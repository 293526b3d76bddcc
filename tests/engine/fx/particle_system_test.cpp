/*
 * Drives particle systems, trails and curves through a running engine and checks their states,
 * particle counts and reports. The first fixture builds a small object tree with one inactive
 * branch, and its tests act on single components or through functions that walk everything under
 * an object, with a flag deciding whether inactive parts are reached. The second fixture creates a
 * system with scheduled landings, steps the clock, and compares what a listener on the same object
 * noted. Listeners copy the entered particles inside the callback, because the system hands out
 * none once the report is over.
 */
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "support/engine_fixture.h"

namespace {

// The systems vector follows the order root, b, c, so index 1 is the one under the inactive
// object; a itself has no system.
class ParticleSystems : public EngineTest {
protected:
    // root (active) → a (inactive) → b; root → c
    ParticleSystems() {
        root = &world().CreateObject("root");
        a = &world().CreateObject("a");
        b = &world().CreateObject("b");
        c = &world().CreateObject("c");
        a->GetTransform().SetParent(&root->GetTransform());
        b->GetTransform().SetParent(&a->GetTransform());
        c->GetTransform().SetParent(&root->GetTransform());
        for (auto* o : {root, b, c}) {
            auto& ps = o->AddComponent<eng::ParticleSystem>();
            ps.Stop();  // it woke playing
            systems.push_back(&ps);
        }
        // Comes after b's system was added and stopped, so all three start from the same stopped
        // state. b is not switched off itself; it is inactive only through its parent.
        a->SetActive(false);
    }
    eng::GameObject *root, *a, *b, *c;
    std::vector<eng::ParticleSystem*> systems;
};

TEST_F(ParticleSystems, PlayPauseStopAndClearMoveThroughTheirStates) {
    auto& ps = *systems[0];
    EXPECT_TRUE(ps.IsStopped());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsEmitting());
    // Emit adds its particles at once. No test step runs here, so no time passes, nothing ages out
    // and the counts can be compared exactly.
    ps.Emit(3);
    EXPECT_EQ(ps.ParticleCount(), 3);
    ps.Pause();
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_EQ(ps.ParticleCount(), 3);
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop();
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_EQ(ps.ParticleCount(), 3);  // a plain stop lets live particles be
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0);
    ps.Emit(2);
    // The true argument makes the stop drop live particles as well, unlike the plain stop above,
    // which kept all three.
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystems, PauseOfAStoppedSystemKeepsItStopped) {
    systems[0]->Pause();
    EXPECT_TRUE(systems[0]->IsStopped());
}

TEST_F(ParticleSystems, OperationsUnderAnObjectReachInactiveSystemsOnlyWhenAsked) {
    // An active-only walk finds root and c, giving 2; including inactive objects adds b for 3. A
    // null root gives an empty list instead of failing.
    EXPECT_EQ(eng::ParticleSystemsUnder(root, false).size(), 2u);
    EXPECT_EQ(eng::ParticleSystemsUnder(root, true).size(), 3u);
    EXPECT_TRUE(eng::ParticleSystemsUnder(nullptr, true).empty());

    eng::PlayParticlesUnder(root, false);
    EXPECT_TRUE(systems[0]->IsPlaying());
    EXPECT_TRUE(systems[1]->IsStopped());
    EXPECT_TRUE(systems[2]->IsPlaying());
    eng::PlayParticlesUnder(root, true);
    EXPECT_TRUE(systems[1]->IsPlaying());

    for (auto* ps : systems)
        ps->Emit(1);
    eng::PauseParticlesUnder(root, true);
    for (auto* ps : systems)
        EXPECT_TRUE(ps->IsPaused());
    // The two flags are clear first, then include inactive. Here every system stops, b's too, but
    // each keeps its one particle.
    eng::StopParticlesUnder(root, false, true);
    for (auto* ps : systems) {
        EXPECT_TRUE(ps->IsStopped());
        EXPECT_EQ(ps->ParticleCount(), 1);
    }
    // This walk skips inactive objects, so b's particle survives it and goes only with the
    // clearing stop below.
    eng::ClearParticlesUnder(root, false);
    EXPECT_EQ(systems[1]->ParticleCount(), 1);
    eng::StopParticlesUnder(root, true, true);
    EXPECT_EQ(systems[1]->ParticleCount(), 0);
    eng::PlayParticlesUnder(nullptr, true);  // nothing, no crash
}

TEST_F(ParticleSystems, PlayOnWakeRestartsASystemEachTimeItsObjectIsActivated) {
    auto& o = world().CreateObject("auto");
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    EXPECT_TRUE(ps.IsPlaying());
    ps.Emit(2);
    // Deactivating the object both stops the system and removes its two particles, so the next
    // activation starts from nothing.
    o.SetActive(false);
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_EQ(ps.ParticleCount(), 0);
    o.SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    // The setting is looked at on each activation, so changing it on an existing system takes
    // effect the next time its object is switched on.
    ps.main.playOnWake = false;
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(ps.IsStopped());
}

struct Listener : eng::Component, eng::ParticleTriggerListener {
    std::vector<glm::vec3> seen;
    void OnParticleTrigger(eng::ParticleSystem& system) override {
        // The system fills a list supplied by the caller, and the positions are copied out of it
        // before the callback returns.
        std::vector<eng::Particle> particles;
        system.TriggerEnterParticles(particles);
        for (const auto& p : particles)
            seen.push_back(p.position);
    }
};

TEST_F(ParticleSystems, TriggerReportsReachEachListenerOnTheObjectInOrder) {
    auto& first = root->AddComponent<Listener>();
    auto& second = root->AddComponent<Listener>();
    auto& elsewhere = c->AddComponent<Listener>();
    std::vector<glm::vec3> positions = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // Both listeners on root must get the full list, so the first one reading it does not use it
    // up. The listener on the child c hears nothing: a report stays on the system's own object.
    systems[0]->DeliverTriggerEnter(positions);
    EXPECT_EQ(first.seen, positions);
    EXPECT_EQ(second.seen, positions);
    EXPECT_TRUE(elsewhere.seen.empty());
    std::vector<eng::Particle> after;
    EXPECT_EQ(systems[0]->TriggerEnterParticles(after), 0);  // only during the report
}

TEST(MinMaxCurve, EvaluatesItsConstantOrItsCurveTimesTheMultiplier) {
    eng::MinMaxCurve curve;
    curve.constant = 2.5f;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.7f), 2.5f);
    curve.mode = eng::MinMaxCurveMode::Curve;
    curve.SetCurve(eng::AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f));
    curve.curveMultiplier = 3.f;
    // The line from 0 to 2 gives 1 at time 0.5, and the multiplier 3 makes it 3. At time 2 the
    // last key's value 2 holds, giving 6.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.f), 6.f);  // clamped past the last key
}

TEST_F(ParticleSystems, TrailsUnderAnObjectClearAndSwitchEmittingIncludingInactiveOnesWhenAsked) {
    auto& t1 = root->AddComponent<eng::Trail>();
    auto& t2 = b->AddComponent<eng::Trail>();
    t1.AddPoint({0, 0, 0});
    t2.AddPoint({0, 0, 0});
    // t2 sits on b, under the inactive a, so this active-only walk leaves its point in place.
    eng::ClearTrailsUnder(root, false);
    EXPECT_EQ(t1.PointCount(), 0);
    EXPECT_EQ(t2.PointCount(), 1);
    // The first flag is the new emitting value and the second includes inactive objects, so both
    // trails are switched off.
    eng::SetTrailsEmittingUnder(root, false, true);
    EXPECT_FALSE(t1.emitting);
    EXPECT_FALSE(t2.emitting);
    eng::ClearTrailsUnder(root, true);
    EXPECT_EQ(t2.PointCount(), 0);
    EXPECT_TRUE(eng::TrailsUnder(nullptr, true).empty());
}

}  // namespace

namespace {

// Notes each reported landing with the game time it came at.
struct LandingRecorder : eng::Component, eng::ParticleTriggerListener {
    std::vector<std::pair<double, glm::vec3>> landings;
    void OnParticleTrigger(eng::ParticleSystem& system) override {
        std::vector<eng::Particle> entered;
        system.TriggerEnterParticles(entered);
        for (const auto& p : entered)
            landings.push_back({eng::Engine::Current()->Clock().Time(), p.position});
    }
};

class ParticleLandings : public EngineTest {
protected:
    // Returns a stopped system with its recorder on the same object, where reports are delivered.
    // The caller calls Play, so the start delay counts from a moment the test knows.
    std::pair<eng::ParticleSystem*, LandingRecorder*> Shells(glm::vec3 at = {3.f, 0.f, -2.f}) {
        eng::GameObject& o = world().CreateObject("shells");
        o.GetTransform().SetPosition(at);
        auto& ps = o.AddComponent<eng::ParticleSystem>();
        ps.Stop();
        ps.main.duration = 1.f;
        ps.main.startDelay = 0.1f;
        ps.main.startLifetime = 0.5f;
        ps.landing = {12, 2.5f};
        auto& rec = o.AddComponent<LandingRecorder>();
        return {&ps, &rec};
    }
    // Seeds the engine's generator, runs one system to its end and returns the landing points in
    // report order. Seeding has to come before Play for two runs to be comparable.
    std::vector<glm::vec3> PointsForSeed(std::uint32_t seed) {
        engine().Rng().Seed(seed);
        auto [ps, rec] = Shells();
        const double start = clock().Time();
        ps->Play();
        // Two seconds outlast the latest landing at 1.6 s, so the schedule is complete.
        StepSeconds(2.0);
        std::vector<glm::vec3> points;
        // The earliest landing is 0.1 s of delay plus 0.5 s of lifetime, or 0.6 s. The upper bound
        // gets one frame of slack because landings are only noticed on a step.
        for (const auto& [t, p] : rec->landings) {
            // Every landing falls inside the alive time: 0.1 + (1 + 0.5) s.
            EXPECT_GE(t - start, 0.6 - 1e-6);
            EXPECT_LE(t - start, 1.6 + kFrameDelta);
            // The radius is measured on the ground plane around the object, so x and z are
            // compared and y is left out.
            EXPECT_LE(glm::distance(glm::vec2(p.x, p.z), glm::vec2(3.f, -2.f)), 2.5f + 1e-4f);
            points.push_back(p);
        }
        eng::Destroy(ps->GetObject());
        Step();
        return points;
    }
};

TEST_F(ParticleLandings, TwelveLandingsFallWithinTheAliveTimeAtTheSamePointsForTheSameSeed) {
    const std::vector<glm::vec3> first = PointsForSeed(7);
    EXPECT_EQ(first.size(), 12u);
    // The vectors are compared exactly, without a tolerance, so both the points and their order
    // must repeat.
    EXPECT_EQ(PointsForSeed(7), first);
    EXPECT_NE(PointsForSeed(8), first);
}

TEST_F(ParticleLandings, APausedSystemHoldsItsScheduleAndAStopDropsIt) {
    auto [ps, rec] = Shells();
    ps->Play();
    // 0.8 s lies between the earliest landing at 0.6 s and the end at 1.6 s, so some shells have
    // landed and others are still due.
    StepSeconds(0.8);
    const std::size_t landed = rec->landings.size();
    EXPECT_GT(landed, 0u);
    ps->Pause();
    // This wait would run past the end of the schedule if paused time counted. After the resume
    // the system goes on from 0.8 s, so landings are still left to come.
    StepSeconds(1.0);
    EXPECT_EQ(rec->landings.size(), landed);
    ps->Play();
    StepSeconds(0.2);
    EXPECT_GT(rec->landings.size(), landed);
    // The system has played about 1.0 s of its 1.6 s, so landings are still pending. The stop
    // discards them, which keeps the total under twelve.
    ps->Stop();
    EXPECT_EQ(ps->PendingLandings(), 0);
    StepSeconds(1.0);
    const std::size_t after = rec->landings.size();
    EXPECT_LT(after, 12u);
}

TEST_F(ParticleLandings, ASystemWithoutLandingsReportsNothing) {
    auto [ps, rec] = Shells();
    ps->landing = {};
    ps->Play();
    StepSeconds(2.0);
    EXPECT_TRUE(rec->landings.empty());
}

}  // namespace
