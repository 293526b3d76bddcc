/*
 * Tests the parts of a bullet that need no match: activation, parking in the pool stash, the
 * static visual helpers, and beside them the beam trigger and the bullet manager's root. The
 * fixture builds one bullet by hand with visuals and colliders of different kinds. Tests first put
 * these into a used state, then call the agent and check that nothing of the old state remains.
 * Activation and parking are opposites that must both clear particles and trails, since the same
 * object is used again for later shots.
 */
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"

#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;

// A bullet with a particle system on itself and one on an inactive child, a trail, a trigger
// box, a solid sphere, and normal and variant display roots.
class Bullet : public EngineTest {
protected:
    // Members are initialised in the order they are declared. The object must come first because
    // the others hang on it, and the agent comes after the parts it has to manage.
    eng::GameObject& object = world().CreateObject("Bullet");
    eng::GameObject& hiddenPart = world().CreateObject("Hidden", &object.GetTransform());
    eng::GameObject& normal = world().CreateObject("Normal", &object.GetTransform());
    eng::GameObject& variant = world().CreateObject("Variant", &object.GetTransform());
    eng::ParticleSystem& particles = object.AddComponent<eng::ParticleSystem>();
    eng::ParticleSystem& hiddenParticles = hiddenPart.AddComponent<eng::ParticleSystem>();
    eng::Trail& trail = normal.AddComponent<eng::Trail>();
    eng::BoxCollider& trigger = object.AddComponent<eng::BoxCollider>();
    eng::SphereCollider& solid = object.AddComponent<eng::SphereCollider>();
    KpBulletLogicAgent& agent = object.AddComponent<KpBulletLogicAgent>();

    Bullet() {
        hiddenPart.SetActive(false);
        // Only the box becomes a trigger. The sphere stays solid, so tests can tell whether the
        // agent distinguishes the two kinds.
        trigger.SetTrigger(true);
        agent.NormalRoot = &normal;
        agent.VariantRoot = &variant;
    }

    // Leaves the visuals as a used bullet would: three particles in each system, one trail point
    // and a trail that no longer emits. A reset that skips any of them is then noticed.
    void Dirty() {
        for (eng::ParticleSystem* p : {&particles, &hiddenParticles}) {
            p->Play();
            p->Emit(3);
        }
        trail.AddPoint({1, 2, 3});
        trail.emitting = false;
    }
};

TEST_F(Bullet, ActivationPlacesTheBulletTurnsOnItsTriggersAndRestartsItsVisuals) {
    EXPECT_EQ(agent.ParticleSystemCount(), 2);  // the inactive child's system is found too
    Dirty();
    const glm::vec3 pos{1.f, 2.f, 3.f};
    const glm::quat rot = eng::Transform::EulerToQuat({0.f, 90.f, 0.f});
    agent.ActivateAtWorldPose(pos, rot);
    EXPECT_EQ(object.GetTransform().Position(), pos);
    // The dot product of two unit quaternions is 1 when they describe the same rotation, so this
    // compares them without going through angles.
    EXPECT_NEAR(glm::dot(object.GetTransform().Rotation(), rot), 1.f, 1e-5f);
    EXPECT_EQ(agent.logicPosition, pos);
    // Both positions start at the new place, so the first step has no leftover distance from the
    // previous flight.
    EXPECT_EQ(agent.lastLogicPosition, pos);
    EXPECT_TRUE(trigger.Enabled());
    // Activation switches on triggers only. The solid sphere has to be off even though it was
    // enabled when it was added.
    EXPECT_FALSE(solid.Enabled());
    for (eng::ParticleSystem* p : {&particles, &hiddenParticles}) {
        EXPECT_TRUE(p->IsPlaying());
        EXPECT_EQ(p->ParticleCount(), 0);
    }
    EXPECT_TRUE(trail.emitting);
    EXPECT_EQ(trail.PointCount(), 0);
}

TEST_F(Bullet, ParkingStopsEverythingAndMovesTheBulletToTheStash) {
    agent.ActivateAtWorldPose({1, 2, 3}, glm::quat(1, 0, 0, 0));
    // Every state value checked below is first set to something other than its reset value, so the
    // checks cannot pass by accident.
    agent.IsAlive = true;
    agent.hasCollision = true;
    agent.curLifeTime = 1.5f;
    agent.mCurFlyTime = 0.5f;
    Dirty();
    agent.ResetToPoolStash();
    EXPECT_EQ(object.GetTransform().Position(), glm::vec3(100000.f, 100000.f, 100000.f));
    EXPECT_FALSE(agent.IsAlive);
    EXPECT_FALSE(agent.hasCollision);
    EXPECT_EQ(agent.curLifeTime, 0.f);
    EXPECT_EQ(agent.mCurFlyTime, 0.f);
    EXPECT_FALSE(trigger.Enabled());
    EXPECT_FALSE(solid.Enabled());
    for (eng::ParticleSystem* p : {&particles, &hiddenParticles}) {
        EXPECT_TRUE(p->IsStopped());
        EXPECT_EQ(p->ParticleCount(), 0);
    }
    EXPECT_FALSE(trail.emitting);
    EXPECT_EQ(trail.PointCount(), 0);
    EXPECT_FALSE(normal.ActiveSelf());
    EXPECT_FALSE(variant.ActiveSelf());
    // The bullet object itself stays active in the stash. It is out of play through its distance,
    // its disabled colliders and its hidden display roots.
    EXPECT_TRUE(object.ActiveSelf());
}

TEST_F(Bullet, StaticVisualHelpersActOnTheWholeTreeAndIgnoreAMissingRoot) {
    // A null root must be accepted by both helpers, which simply do nothing.
    KpBulletLogicAgent::StopBulletVisuals(nullptr, true);
    KpBulletLogicAgent::PlayBulletVisuals(nullptr);

    Dirty();
    KpBulletLogicAgent::StopBulletVisuals(&object.GetTransform(), false);
    EXPECT_TRUE(hiddenParticles.IsStopped());
    EXPECT_EQ(hiddenParticles.ParticleCount(), 0);
    EXPECT_EQ(trail.PointCount(), 1);  // trails only with the flag
    KpBulletLogicAgent::StopBulletVisuals(&object.GetTransform(), true);
    EXPECT_EQ(trail.PointCount(), 0);
    EXPECT_FALSE(trail.emitting);

    Dirty();
    KpBulletLogicAgent::PlayBulletVisuals(&object.GetTransform());
    // Unlike stopping, playing has no flag for trails: it always clears them and lets them emit
    // again.
    EXPECT_TRUE(trail.emitting);
    EXPECT_EQ(trail.PointCount(), 0);
    for (eng::ParticleSystem* p : {&particles, &hiddenParticles}) {
        EXPECT_TRUE(p->IsPlaying());
        EXPECT_EQ(p->ParticleCount(), 0);
    }
}

TEST_F(Bullet, SkillBeamBindsItsCasterAndSwitchesItsVolumeOn) {
    eng::GameObject& beam = world().CreateObject("Beam");
    auto& box = beam.AddComponent<eng::BoxCollider>();
    // Starts disabled, so the check below proves that SetCharacterSystem is what enables it.
    box.SetEnabled(false);
    auto& trigger03 = beam.AddComponent<Role03SkillTrigger>();
    auto caster = std::make_shared<CharacterSystem>();
    trigger03.SetCharacterSystem(caster);
    EXPECT_EQ(trigger03.mRole03SkillTriggerCharacterSystem, caster);
    EXPECT_EQ(trigger03.mCollider.Get(), &box);
    EXPECT_TRUE(box.Enabled());
    EXPECT_TRUE(trigger03.canHideThisFrame);
    EXPECT_FALSE(trigger03.destroyToken.IsCancellationRequested());
    // Copied before the destruction because the component is gone afterwards. The copy still sees
    // the cancellation.
    eng::CancellationToken token = trigger03.destroyToken;
    eng::Destroy(beam);
    // Destroy takes effect during the step, so the token is read only after it.
    Step();
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST_F(Bullet, BulletRootIsMadeOnceWhenTheManagerIsInitialised) {
    auto& manager = BulletManager::Instance();
    EXPECT_EQ(manager.BulletRootTransform(), nullptr);
    manager.Initialize();
    eng::Transform* root = manager.BulletRootTransform();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetObject().Name(), "BulletRoot");
    EXPECT_TRUE(manager.IsInitialized());
    // A second Initialize must keep the existing root, since bullets may already be parented to
    // it.
    manager.Initialize();
    EXPECT_EQ(manager.BulletRootTransform(), root);
    manager.Release();
    EXPECT_FALSE(manager.IsInitialized());
}

}  // namespace
