/*
 * Follows shots through the bullet manager, from request to recycling. SpawnBullet() makes one
 * bullet per hang point of the effect row, taken from the pool or loaded over later frames. A
 * fresh bullet waits in a map of new ones until UpdateLogicFrame() moves it to the live map and
 * flies it. The tests call that step by hand to count exact steps, and use Frame() when loads have
 * to arrive. Live() looks at the bullets in the world, so it can be checked against the manager's
 * own counts and still works once the manager is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

// Seat 1 (camp 1) with two muzzles "HP_Shot" and "HP_Shot2"; its normal attack's bullet
// effect "tb" has both as hang points and a pool of four bullets.
class BulletManagerTest : public CombatTest {
protected:
    // The effect row, trajectories and template must be written before PrepareEffects() reads them
    // to fill the pool. With preload 4, two shots of two bullets need no loading; a smaller pool
    // makes the rest arrive later.
    void Match(int preload = 4) {
        auto row = combat_test::Blank<F::Effect>();
        row.Id = "tb";
        row.Prefabname = "Eft_TestBullet";
        row.Handlepoints = {"HP_Shot", "HP_Shot2"};
        row.Preloadnum = preload;
        effects.push_back(row);
        for (auto& t : trajectories) {
            t.BulletEffectName = "tb";
            t.HoriSpeed = 10.f;
        }
        InstallTables();
        content.Write("Bundles/Effects/Eft_TestBullet.template.json",
                      R"({"objects": [{"id": 1, "name": "Eft_TestBullet", "layer": 3,
                          "components": [
                            {"id": 2, "type": "Marrowfen.Quillory.KpBulletLogicAgent"},
                            {"id": 3, "type": "eng.SphereCollider",
                             "fields": {"isTrigger": true, "radius": 0.2}}]}]})");
        controller = &Controller(GamePlayStateType::Combat);
        controller->CurState = CombatSubState::Fighting;
        Seat(1, 1001, CombatCamp::Camp1, true);
        Build(1, {0.f, 0.f, -5.f});
        eng::GameObject& second = world().CreateObject("HP_Shot2");
        second.GetTransform().SetParent(&Of(1).view->GetTransform(), false);
        second.GetTransform().SetLocalPosition({0.5f, 1.f, 0.6f});
        // The second muzzle was added after Build(), so the view has to collect its hang points
        // again to find it by name.
        Of(1).view->InitEffectHP(Of(1).view->GetTransform());
        PrepareEffects({});
    }

    BulletManager& Bullets() { return BulletManager::Instance(); }
    const F::Trajectory* Row() { return Of(1).system->NormalAtkTrajectory(); }
    // The zero default means no aim: the bullet keeps the direction of its muzzle.
    void Shoot(glm::vec3 fwd = glm::vec3(0.f), int dmg = 10) {
        Bullets().SpawnBullet(Of(1).view, fwd, 0.7f, 8.f, Row(), dmg);
    }
    // Visits pooled and parked bullets as well; IsAlive picks out those in use. The order of the
    // result is not tied to the order of firing.
    std::vector<KpBulletLogicAgent*> Live() {
        std::vector<KpBulletLogicAgent*> out;
        for (KpBulletLogicAgent* b : world().FindComponents<KpBulletLogicAgent>(true))
            if (b->IsAlive)
                out.push_back(b);
        return out;
    }

    CombatLogicSingleton* controller = nullptr;
};

TEST_F(BulletManagerTest, AShotFiresOneBulletPerMuzzleInTheRowsOrder) {
    Match();
    Shoot();
    EXPECT_EQ(Bullets().Requested(), 2);
    EXPECT_EQ(Bullets().NewCount(), 2);
    auto live = Live();
    ASSERT_EQ(live.size(), 2u);
    // The earlier effect id left the first muzzle.
    if (live[0]->Guid > live[1]->Guid)
        std::swap(live[0], live[1]);
    EXPECT_EQ(live[0]->lastLogicPosition, Of(1).view->GetEffectHangingPoint("HP_Shot")->Position());
    EXPECT_EQ(live[1]->lastLogicPosition,
              Of(1).view->GetEffectHangingPoint("HP_Shot2")->Position());
    for (auto* b : live) {
        EXPECT_EQ(b->mDmg, 10);
        EXPECT_FLOAT_EQ(b->paintRadius, 0.7f);
        EXPECT_EQ(b->mShoter, 1);
        // A zero aim keeps the muzzle's forward (+z): bearing 0.
        EXPECT_NEAR(b->rotationAngle, 0.f, 1e-3f);
    }
    // Registered at the next step, then flown.
    Bullets().UpdateLogicFrame();
    EXPECT_EQ(Bullets().LiveCount(), 2);
    EXPECT_EQ(Bullets().NewCount(), 0);
}

// Bearings run from +z toward +x, so an aim along +x is 90 degrees.
TEST_F(BulletManagerTest, AnAimTurnsTheBullet) {
    Match();
    Shoot({1.f, 0.f, 0.f});
    for (auto* b : Live())
        EXPECT_NEAR(b->rotationAngle, 90.f, 1e-3f);
}

TEST_F(BulletManagerTest, ABulletThatHitsIsParkedAndRecycledInTheSameStep) {
    Match();
    eng::GameObject& box = world().CreateObject("Box");
    box.SetLayer(10);
    box.GetTransform().SetPosition({0.f, 1.f, -2.f});
    box.GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    box.AddComponent<eng::BoxCollider>();
    auto& target = box.AddComponent<CombatBox>();
    // Health is set directly, so this box needs no config row.
    target.mMaxHp = target.mCurHp = 1000;
    Shoot();
    int steps = 0;
    // The sum of both maps is needed because a new bullet is not in the live map before the first
    // step; 40 is only a limit against an endless loop.
    while (Bullets().LiveCount() + Bullets().NewCount() > 0 && steps < 40) {
        Bullets().UpdateLogicFrame();
        ++steps;
    }
    // Both muzzles are 1.9 m from the box's face: the tenth step of 0.2 m meets it.
    EXPECT_EQ(steps, 10);
    // One hit of 10 from each muzzle.
    EXPECT_EQ(target.MCurHp(), 1000 - 10 - 10);
    EXPECT_TRUE(Live().empty());
    for (KpBulletLogicAgent* b : world().FindComponents<KpBulletLogicAgent>(true))
        EXPECT_EQ(b->GetTransform().Position(), KpBulletLogicAgent::PoolStashPosition);
    EXPECT_EQ(Bullets().Hits(BulletManager::HitKind::Box), 2);
}

// The settlement event parks bullets from both maps but removes none from them: four are still
// counted while none is alive. Later steps move the new ones to the live map, and all four stay
// there.
TEST_F(BulletManagerTest, TheEndOfASplashMatchParksEveryBulletButNewShotsAreTaken) {
    Match();
    Shoot();
    Bullets().UpdateLogicFrame();
    Shoot();  // still in the new map
    ASSERT_EQ(Live().size(), 4u);
    GameBase::EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(Bullets().LiveCount() + Bullets().NewCount(), 4);
    // Parked bullets report nothing finished and paint nothing.
    for (int i = 0; i < 10; ++i)
        Bullets().UpdateLogicFrame();
    EXPECT_EQ(Bullets().LiveCount(), 4);
    EXPECT_EQ(controller->PaintStampCount, 0);
}

// Without Initialize() the manager neither counts a shot nor advances its step counter.
TEST_F(BulletManagerTest, RequestsBeforeInitializeOrAfterReleaseDoNothing) {
    Match();
    Bullets().Release();
    Shoot();
    EXPECT_EQ(Bullets().Requested(), 0);
    const int steps = Bullets().LogicFrameCount();
    Bullets().UpdateLogicFrame();
    EXPECT_EQ(Bullets().LogicFrameCount(), steps);
    // No longer listening either.
    Bullets().Initialize();
    Shoot();
    Bullets().Release();
    GameBase::EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    // Release() leaves flying bullets alone, and the settlement event no longer reaches the
    // manager, so both are still alive.
    EXPECT_EQ(Live().size(), 2u);
}

// A missing row is caught before the shot is counted as a request.
TEST_F(BulletManagerTest, AShotWithoutATrajectoryLogsOnceAndFiresNothing) {
    Match();
    Bullets().SpawnBullet(Of(1).view, glm::vec3(0.f), 0.7f, 8.f, nullptr, 10);
    EXPECT_EQ(Bullets().Requested(), 0);
    EXPECT_EQ(Logged(eng::LogType::Error, "Trajectory is null"), 1);
}

// Two shots of two bullets against a pool of one leave three to load. Each must finish with the
// damage, radius and aim of its own shot, even though both shots are waiting at the same time.
TEST_F(BulletManagerTest, LoadedBulletsCompleteWithTheirOwnRequests) {
    Match(1);  // a pool of one: the rest load
    Bullets().SpawnBullet(Of(1).view, {1.f, 0.f, 0.f}, 0.5f, 8.f, Row(), 11);
    Bullets().SpawnBullet(Of(1).view, {-1.f, 0.f, 0.f}, 0.9f, 8.f, Row(), 22);
    // Stops as soon as all four have arrived; 30 frames is the limit.
    for (int i = 0; i < 30 && Live().size() < 4; ++i)
        Frame();
    auto live = Live();
    ASSERT_EQ(live.size(), 4u);
    int elevens = 0;
    for (auto* b : live) {
        if (b->mDmg == 11) {
            ++elevens;
            EXPECT_FLOAT_EQ(b->paintRadius, 0.5f);
            EXPECT_NEAR(b->rotationAngle, 90.f, 1e-3f);
        } else {
            EXPECT_EQ(b->mDmg, 22);
            EXPECT_FLOAT_EQ(b->paintRadius, 0.9f);
            // An aim along -x reads as 270, not -90: bearings stay on the positive side.
            EXPECT_NEAR(b->rotationAngle, 270.f, 1e-3f);
        }
    }
    // Two per shot, so no bullet took over the other shot's values.
    EXPECT_EQ(elevens, 2);
    EXPECT_EQ(Bullets().PendingRequests(), 0);
}

TEST_F(BulletManagerTest, ABulletArrivingAfterItsManagerWentIsParkedAndHandedBack) {
    Match(1);
    Shoot();  // one from the pool, one loading
    // Destroyed while one load is still under way, so its completion finds no manager.
    eng::Destroy(Bullets().GetObject());
    for (int i = 0; i < 30; ++i)
        Frame();
    // The pooled one, activated before its manager went; the loaded one is parked.
    EXPECT_EQ(Live().size(), 1u);
}

}  // namespace
