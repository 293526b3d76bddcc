/*
 * Tests a bullet from firing to impact: its bearing, its fall along the height curve, what counts
 * as a hit, the paint stamps and damage that follow, and how the visible object trails the logic
 * position. Match edits the table rows, installs them, builds three fighters and one reusable
 * bullet, and collects stamps through the controller's observer. Fire places and activates that
 * bullet. Tests then either step UpdateLogicFrame by hand, call OnHit directly to isolate the hit
 * rule, or run whole frames to see the presentation. Health and the stamp list carry over between
 * shots within a test, so loops have to reset them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/CombatMath.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/anim/curve.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

// The shooter (seat 1, camp 1) at the origin, a team-mate (seat 2) and an enemy (seat 3),
// one bullet on the bullet layer and the forward curve (1 at the muzzle, 0 at the end).
class BulletFlight : public CombatTest {
protected:
    // The instance is static and would outlive the fixture, so it is cleared, but only if it still
    // points to this fixture's object.
    ~BulletFlight() override {
        if (GameAssetsMgr::Instance == curves_)
            GameAssetsMgr::Instance = nullptr;
    }

    void Match() {
        // The rows must be edited before InstallTables. With 100 health, one hit of 25 leaves 75.
        for (auto& l : levels)
            l.MaxHp = 100;
        for (auto& t : trajectories) {
            t.HoriSpeed = 10.f;
            t.Direction = F::BulletDirection::Forward;
        }
        InstallTables();
        BuildArena();
        controller = &Controller(GamePlayStateType::Combat);
        controller->CurState = CombatSubState::Fighting;
        controller->StampObserver = [this](const PaintParams& p) { stamps.push_back(p); };
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp1);
        Seat(3, 1003, CombatCamp::Camp2);
        // All three fighters start at z = -20, behind shots fired from the origin towards +z. A
        // test moves them into the path when it needs them.
        Build(1, {0.f, 0.f, -20.f});
        Build(2, {0.f, 0.f, -20.f});
        Build(3, {0.f, 0.f, -20.f});
        eng::GameObject& holder = world().CreateObject("Curves");
        holder.SetActive(false);
        curves_ = &holder.AddComponent<GameAssetsMgr>();
        // The forward flight reads slot 1. Its two keys, with slopes of -1, make a straight line
        // from 1 to 0, so halfway through the flight the bullet is at half its start height.
        curves_->bulletCurveCfg.assign(3, eng::AnimationCurve());
        curves_->bulletCurveCfg[1] =
            eng::AnimationCurve({{0.f, 1.f, -1.f, -1.f}, {1.f, 0.f, -1.f, -1.f}});
        GameAssetsMgr::Instance = curves_;
        bulletObject = &world().CreateObject("Bullet");
        bulletObject->SetLayer(3);
        auto& sphere = bulletObject->AddComponent<eng::SphereCollider>();
        sphere.SetTrigger(true);
        sphere.SetRadius(0.2f);
        bullet = &bulletObject->AddComponent<KpBulletLogicAgent>();
    }

    const F::Trajectory* Row() {
        return GameDataMgr::Instance().ConfigTables->TbTrajectory().GetOrDefault(10011);
    }

    // Fires from `at` along `dir` over `distance` metres.
    void Fire(glm::vec3 at, glm::vec3 dir, float distance = 8.f, int shooter = 1) {
        // The pose has to be set first, because the flight takes its start height from where the
        // bullet stands. The 0.8 is the paint radius and 25 the damage. Flight time is distance
        // over the row's speed: 8 m at 10 m/s takes 0.8 s.
        bullet->ActivateAtWorldPose(at, CombatMath::LookRotation(dir));
        bullet->Active(shooter, 0.8f, distance, Row(), 25);
    }

    int Hp(int id) { return Of(id).system->CurHp(); }

    CombatLogicSingleton* controller = nullptr;
    eng::GameObject* bulletObject = nullptr;
    KpBulletLogicAgent* bullet = nullptr;
    std::vector<PaintParams> stamps;

private:
    GameAssetsMgr* curves_ = nullptr;
};

TEST_F(BulletFlight, TheStampAngleIsTheBearingOfTheFlight) {
    Match();
    struct Case {
        glm::vec3 dir;
        float angle;
    };
    // The bearing is measured from +z towards +x and runs from 0 to 360, so -x gives 270 and not
    // -90. Straight up and straight down have no horizontal part, and both give 90.
    for (const Case& c : {Case{{0, 0, 1}, 0.f}, Case{{1, 0, 0}, 90.f}, Case{{0, 0, -1}, 180.f},
                          Case{{-1, 0, 0}, 270.f}, Case{{0, 1, 0}, 90.f}, Case{{0, -1, 0}, 90.f}}) {
        SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.dir.y << "," << c.dir.z);
        Fire({0.f, 1.f, 0.f}, c.dir);
        EXPECT_TRUE(bullet->IsAlive);
        EXPECT_NEAR(bullet->rotationAngle, c.angle, 1e-3f);
        EXPECT_FLOAT_EQ(bullet->mMaxFlyTime, 0.8f);
        EXPECT_FLOAT_EQ(bullet->mStartY, 1.f);
    }
}

TEST_F(BulletFlight, AShooterWithoutAFighterOrARowLeavesTheBulletUnfired) {
    Match();
    // No fighter sits on seat 42, so Active leaves the bullet dead even though the row is valid.
    Fire({0.f, 1.f, 0.f}, {0, 0, 1}, 8.f, 42);
    EXPECT_FALSE(bullet->IsAlive);
    bullet->Active(1, 0.8f, 8.f, nullptr, 25);
    EXPECT_FALSE(bullet->IsAlive);
    // A bullet that is not alive reports false, the same value as one still flying, so callers
    // cannot tell the two apart by this result alone.
    EXPECT_FALSE(bullet->UpdateLogicFrame());
}

TEST_F(BulletFlight, AForwardBulletFallsToTheFloorAtTheEndOfItsFlightAndPaintsIt) {
    Match();
    // Without a Paintable the floor would have no surface id to put in the stamp.
    world().Find("Floor")->AddComponent<Paintable>().PaintId = 1;
    Fire({0.f, 1.f, 0.f}, {0, 0, 1});
    int steps = 0;
    // UpdateLogicFrame returns true on the step that ends the flight. That step is not counted in
    // `steps`, hence the + 1 below. The limit of 100 keeps a bullet that never lands from hanging
    // the test.
    while (!bullet->UpdateLogicFrame() && steps < 100)
        ++steps;
    // 0.8 s of 0.02-s steps: forty steps sum to just under the nominal time, so the 41st,
    // at the curve's end, lands exactly on the floor.
    EXPECT_EQ(steps + 1, 41);
    // 41 steps of 0.02 s at 10 m/s make 8.2 m, a little beyond the nominal 8 m because of the
    // extra step.
    EXPECT_NEAR(bullet->logicPosition.z, 8.2f, 1e-3f);
    EXPECT_FLOAT_EQ(bullet->logicPosition.y, 0.f);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].PaintId, 1);
    EXPECT_NEAR(stamps[0].Radius, 0.8f, 1e-6f);
}

TEST_F(BulletFlight, PastItsNominalTimeABulletKeepsTheCurvesEndHeight) {
    Match();
    // No floor in the way: the curve's end is 0 × the start height of 3.
    world().Find("Floor")->SetActive(false);
    // 2 m at 10 m/s is a nominal flight of 0.2 s. The 30 steps below last 0.6 s, so the bullet
    // travels 6 m and spends most of that time past the curve's end.
    Fire({0.f, 3.f, 0.f}, {0, 0, 1}, 2.f);
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(bullet->UpdateLogicFrame());
    EXPECT_FLOAT_EQ(bullet->logicPosition.y, 0.f);
    EXPECT_NEAR(bullet->logicPosition.z, 6.f, 1e-3f);
    EXPECT_TRUE(bullet->IsAlive);
}

TEST_F(BulletFlight, ATeamMateInThePathIsPassedAndAnEnemyIsHitOnce) {
    Match();
    world().Find("Floor")->SetActive(false);
    Of(2).view->GetTransform().SetPosition({0.f, 0.f, 2.f});
    Of(3).view->GetTransform().SetPosition({0.f, 0.f, 5.f});
    // A distance of 100 m stretches the flight to 10 s and so keeps it almost level: at z = 5 only
    // 0.5 s have passed and the height is still about 0.95.
    Fire({0.f, 1.f, 0.f}, {0, 0, 1}, 100.f);
    // The fixture's views take no seat layers: the local player's mask, as its view would give.
    bullet->_mEnenyLayerMask = PlayerView::kLocalEnemyMask;
    int steps = 0;
    while (!bullet->UpdateLogicFrame() && steps < 100)
        ++steps;
    // The bullet moves 0.2 m a step and needs about 25 steps to reach z = 5, so fewer than 30
    // means that the enemy ended the flight.
    EXPECT_LT(steps, 30);
    EXPECT_EQ(Hp(2), 100);
    EXPECT_EQ(Hp(3), 75);
    // A trigger contact in the same step makes no second hit.
    bullet->OnHit(*Of(3).view->GetObject().GetComponent<eng::Collider>());
    EXPECT_EQ(Hp(3), 75);
    ASSERT_EQ(stamps.size(), 1u);
    // The stamp is laid at a fixed height of 0.15, near the ground, although the bullet struck at
    // almost 1 m.
    EXPECT_FLOAT_EQ(stamps[0].Position.y, 0.15f);
}

TEST_F(BulletFlight, TheHitRuleFollowsTheLayerOfWhatWasMet) {
    Match();
    struct Case {
        const char* what;
        int layer;
        bool paintable;
        bool box;
        int fighter;  // whose view the collider carries, 0 none
        bool dead;
        bool hit;
        int paintId;  // of the stamp, 0 no stamp
    };
    // A hit on a Paintable stamps that surface's own id, 7 here, while the other hits stamp id 1.
    // Layer alone is not enough: layer 6 needs a surface, layer 10 a box, and a fighter must be a
    // living enemy.
    const std::vector<Case> cases = {
        {"paint surface", 6, true, false, 0, false, true, 7},
        {"layer 6 without a surface", 6, false, false, 0, false, false, 0},
        {"enemy", 8, false, false, 3, false, true, 1},
        {"team-mate", 8, false, false, 2, false, false, 0},
        {"the local player's layer", 27, false, false, 3, false, true, 1},
        {"dead enemy", 8, false, false, 3, true, false, 0},
        {"move block without ground", 26, false, false, 0, false, true, 1},
        {"box", 10, false, true, 0, false, true, 1},
        {"layer 10 without a box", 10, false, false, 0, false, false, 0},
        {"another layer", 12, false, false, 0, false, false, 0},
    };
    // With the floor off, a stamp can only come from the target of the current case.
    world().Find("Floor")->SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stamps.clear();
        eng::GameObject* target = nullptr;
        if (c.fighter != 0) {
            target = &Of(c.fighter).view->GetObject();
            // Refills the health that an earlier case took, so that each hit starts from 100. The
            // dead enemy is the last case to use seat 3, so no later one depends on it coming back
            // to life.
            Of(c.fighter).system->SetCurHp(100);
            if (c.dead)
                Of(c.fighter).system->ChangeHp(2, -1000);
        } else {
            target = &world().CreateObject(c.what);
            target->AddComponent<eng::BoxCollider>();
            if (c.paintable)
                target->AddComponent<Paintable>().PaintId = 7;
        }
        target->SetLayer(c.layer);
        CombatBox* box = c.box ? &target->AddComponent<CombatBox>() : nullptr;
        if (box != nullptr)
            box->mMaxHp = box->mCurHp = 1000;
        target->GetTransform().SetPosition({0.f, 1.f, 3.f});
        Fire({0.f, 1.f, 0.f}, {0, 0, 1}, 100.f);
        // Called directly and not through a flight, so only the hit rule decides and the physics
        // step plays no part.
        bullet->OnHit(*target->GetComponent<eng::Collider>());
        EXPECT_EQ(bullet->hasCollision, c.hit);
        EXPECT_EQ(stamps.size(), c.paintId != 0 ? 1u : 0u);
        if (c.paintId != 0 && !stamps.empty()) {
            EXPECT_EQ(stamps[0].PaintId, c.paintId);
        }
        // The stamp lies under the bullet, which is still at x = 0, z = 0, and not at the target 3
        // m ahead. Only the height is replaced.
        if (c.layer == 26 && !stamps.empty()) {
            EXPECT_EQ(stamps[0].Position, glm::vec3(0.f, 0.15f, 0.f));
        }
        if (box != nullptr) {
            EXPECT_EQ(box->MCurHp(), 1000 - 25);
        }
        // Fighters are shared by the cases, so they go back to their layer and out of the way. A
        // target made for one case is switched off instead.
        if (c.fighter != 0) {
            target->SetLayer(c.fighter == 1 ? 27 : 8);
            target->GetTransform().SetPosition({0.f, 0.f, -20.f});
        } else {
            target->SetActive(false);
        }
        if (c.fighter == 3 && c.hit) {
            EXPECT_EQ(Hp(3), 75);
        }
    }
}

TEST_F(BulletFlight, ASplashRangeAddsAnAreaStampAndDamage) {
    // Set before Match, because Match installs the tables from these rows.
    for (auto& t : trajectories)
        t.SputteringRange = 2.f;
    Match();
    Of(3).view->GetTransform().SetPosition({0.f, 0.f, 3.f});
    eng::GameObject& target = world().CreateObject("Wall");
    target.SetLayer(8);
    target.GetTransform().SetPosition({0.f, 0.f, 3.f});
    Fire({0.f, 1.f, 0.f}, {0, 0, 1});
    bullet->OnHit(*Of(3).view->GetObject().GetComponent<eng::Collider>());
    // The direct 25 and the splash's 25 on the target within the range.
    EXPECT_EQ(Hp(3), 50);
    // The direct hit stamps first and the splash second, with the splash range as its radius.
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_FLOAT_EQ(stamps[1].Radius, 2.f);
}

TEST_F(BulletFlight, ThePresentationSnapsFromAfarAndClosesTheGapInAFrameOf50Ms) {
    Match();
    Fire({0.f, 1.f, 0.f}, {0, 0, 1});
    // The logic position is set by hand, so the frame below tests only how the visible object
    // follows it. A gap of 6 m is far enough to be jumped at once.
    bullet->logicPosition = {0.f, 1.f, 6.f};
    Frame();
    EXPECT_EQ(bulletObject->GetTransform().Position(), glm::vec3(0.f, 1.f, 6.f));
    bullet->logicPosition = {0.f, 1.f, 8.f};
    Frame();
    // A 1/70-s frame closes 1/70 ÷ 0.05 of the 2-m gap.
    EXPECT_NEAR(bulletObject->GetTransform().Position().z, 6.f + 2.f * (kDt / 0.05f), 1e-4f);
    // Life time grows with rendered frames, here two, although no logic step has been run.
    EXPECT_NEAR(bullet->curLifeTime, 2.f * kDt, 1e-5f);
}

}  // namespace
