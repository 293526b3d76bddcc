#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "support/engine_fixture.h"

namespace {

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
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystems, PauseOfAStoppedSystemKeepsItStopped) {
    systems[0]->Pause();
    EXPECT_TRUE(systems[0]->IsStopped());
}

TEST_F(ParticleSystems, OperationsUnderAnObjectReachInactiveSystemsOnlyWhenAsked) {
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
    eng::StopParticlesUnder(root, false, true);
    for (auto* ps : systems) {
        EXPECT_TRUE(ps->IsStopped());
        EXPECT_EQ(ps->ParticleCount(), 1);
    }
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
    o.SetActive(false);
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_EQ(ps.ParticleCount(), 0);
    o.SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    ps.main.playOnWake = false;
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(ps.IsStopped());
}

struct Listener : eng::Component, eng::ParticleTriggerListener {
    std::vector<glm::vec3> seen;
    void OnParticleTrigger(eng::ParticleSystem& system) override {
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
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.f), 6.f);  // clamped past the last key
}

TEST_F(ParticleSystems, TrailsUnderAnObjectClearAndSwitchEmittingIncludingInactiveOnesWhenAsked) {
    auto& t1 = root->AddComponent<eng::Trail>();
    auto& t2 = b->AddComponent<eng::Trail>();
    t1.AddPoint({0, 0, 0});
    t2.AddPoint({0, 0, 0});
    eng::ClearTrailsUnder(root, false);
    EXPECT_EQ(t1.PointCount(), 0);
    EXPECT_EQ(t2.PointCount(), 1);
    eng::SetTrailsEmittingUnder(root, false, true);
    EXPECT_FALSE(t1.emitting);
    EXPECT_FALSE(t2.emitting);
    eng::ClearTrailsUnder(root, true);
    EXPECT_EQ(t2.PointCount(), 0);
    EXPECT_TRUE(eng::TrailsUnder(nullptr, true).empty());
}

}  // namespace
