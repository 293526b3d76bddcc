/*
 * Puts pickups into a small simulated arena and checks when a fighter takes one, who takes it and
 * what becomes of it afterwards. An item reaches a fighter along two paths: a trigger contact once
 * its collider is on, or a flight started with FlyToCharacter. Tests that step frames let the
 * physics world report contacts and let the controller collect taken items. Tests that call
 * OnTriggerEnter directly run no frame in between, so the item is still in the controller's
 * removal list when they look.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "tests/game/Hotfix/GameLogic/Combat/Brawl/brawl_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using brawl_test::BrawlTest;

class PickupTest : public BrawlTest {
protected:
    // The config row is added before InstallTables, the drop item setup follows the arena, and
    // each fighter is seated before it is built. Keep this order when adding more rows or seats.
    void SetUp() override {
        Rows();
        auto row = combat_test::Blank<cfg::Ferrowick::GameConfig>();
        row.Id = CombatDropItem::kPickupConfigId;
        row.FloatParams = {0.f, 0.f, 0.3f, 0.6f, 0.5f};  // no automatic pickup; forbid 0.5 s
        gameConfigs.push_back(row);
        InstallTables();
        BuildArena();
        controller = &Controller(GamePlayStateType::Brawl);
        controller->InitializeDropItemsInfo();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1, {-6.f, 0.f, -6.f});
        Build(2, {6.f, 0.f, 6.f});
    }

    // A placed pickup of row 101 (a trigger sphere of 0.6 m on layer 11).
    CombatDropItem& Pickup(glm::vec3 at) {
        eng::GameObject& o = world().CreateObject("Pickup");
        o.SetLayer(11);
        o.GetTransform().SetPosition(at);
        auto& sphere = o.AddComponent<eng::SphereCollider>();
        sphere.SetRadius(0.6f);
        sphere.SetTrigger(true);
        auto& item = o.AddComponent<CombatDropItem>();
        // Runs last, with the sphere already on the object: the first test expects that collider
        // to be off as soon as this helper returns, before any frame.
        item.InitializeDropItem(Item("101"));
        return item;
    }

    // Counts running instances rather than presence, so a pickup that grants its buffs twice shows
    // up as 2.
    int Buffs(int seat, int buffId) {
        int n = 0;
        for (const auto& info : Of(seat).system->RunningBuffs())
            n += info->BuffId == buffId;
        return n;
    }

    glm::vec3 At(int seat) { return Of(seat).view->GetTransform().Position(); }

    // Items waiting to be pooled. A frame step of the controller empties this list, so a count
    // above zero can be seen only before the next frame.
    int Reports() const { return static_cast<int>(controller->tobeRemoveDropItems->size()); }

    eng::Collider& ColliderOf(int seat) {
        return *Of(seat).view->GetObject().GetComponent<eng::Collider>();
    }

    CombatLogicSingleton* controller = nullptr;
};

TEST_F(PickupTest, AFighterOnThePickupTakesItOnlyAfterTheForbidTimeAndOnce) {
    CombatDropItem& item = Pickup(At(1));
    EXPECT_FLOAT_EQ(item.pickForbidTime, 0.5f);
    EXPECT_FALSE(item.GetObject().GetComponent<eng::Collider>()->Enabled());
    // The cast rounds down, so this runs at most 0.45 s and stays short of the 0.5 s forbid time.
    // The later 0.2 s brings the total to about 0.65 s, well past it.
    Frame(static_cast<int>(0.45f / kDt));
    EXPECT_EQ(Buffs(1, 2001), 0);
    EXPECT_FALSE(item.MIsPicked);
    // The collider turns on around the standing fighter, which takes it at the next step.
    Frame(static_cast<int>(0.2f / kDt));
    EXPECT_EQ(Buffs(1, 2001), 1);
    EXPECT_EQ(Buffs(1, 2002), 1);
    EXPECT_TRUE(item.MIsPicked);
    EXPECT_EQ(Reports(), 0);  // the controller's frame step already moved it to the pool
    EXPECT_FALSE(item.GetObject().ActiveSelf());
    ASSERT_EQ((*controller->cachedDictionary)["Pfb_TestPickup"].size(), 1u);
}

TEST_F(PickupTest, OfTwoContactsOnlyTheFirstTakesItAndTheDeadOrViewlessAreIgnored) {
    CombatDropItem& item = Pickup({0.f, 0.f, 0.f});
    eng::GameObject& crate = world().CreateObject("Crate");
    auto& plain = crate.AddComponent<eng::BoxCollider>();
    // The crate's collider belongs to an object without a fighter view, so the contact has to be
    // dropped without reading a player from it.
    item.OnTriggerEnter(plain);
    Of(2).system->ChangeHp(1, -100000);
    ASSERT_TRUE(Of(2).system->IsDead());
    item.OnTriggerEnter(ColliderOf(2));
    EXPECT_FALSE(item.MIsPicked);
    item.OnTriggerEnter(ColliderOf(1));
    // The second contact comes before any frame could pool the item or turn its collider off, so
    // the picked state alone must stop a second grant and a second report.
    item.OnTriggerEnter(ColliderOf(1));
    EXPECT_TRUE(item.MIsPicked);
    EXPECT_EQ(Buffs(1, 2001), 1);
    EXPECT_EQ(Reports(), 1);
    // Without a row a pickup ignores contacts.
    CombatDropItem& bare = Pickup({2.f, 0.f, 0.f});
    bare.mConfig = nullptr;
    bare.OnTriggerEnter(ColliderOf(1));
    EXPECT_FALSE(bare.MIsPicked);
}

TEST_F(PickupTest, TwoFightersInOneStepLeaveItToTheLowerColliderId) {
    // The fighters stand 0.3 m apart with the pickup midway, 0.15 m from each. Both are inside its
    // 0.6 m sphere when the collider turns on, so both contacts fall in the same step.
    Of(2).view->GetTransform().SetPosition(At(1) + glm::vec3(0.3f, 0.f, 0.f));
    CombatDropItem& item = Pickup(At(1) + glm::vec3(0.15f, 0.f, 0.f));
    const int first = ColliderOf(1).Id() < ColliderOf(2).Id() ? 1 : 2;
    Frame(static_cast<int>(0.7f / kDt));
    EXPECT_TRUE(item.mIsPicked);
    EXPECT_EQ(Buffs(first, 2001), 1);
    // 3 - first is the other seat: 1 gives 2 and 2 gives 1.
    EXPECT_EQ(Buffs(3 - first, 2001), 0);
}

TEST_F(PickupTest, ACompletedFlightGivesTheBuffsToTheTarget) {
    CombatDropItem& item = Pickup(At(1) + glm::vec3(2.f, 0.5f, 0.f));
    item.FlyToCharacter(Of(1).system, 0.3f, 0.6f);
    // The flag turns true at launch, before any buff is given, and an abandoned flight sets it
    // back to false. It therefore marks a claimed item, not a delivered one.
    EXPECT_TRUE(item.MIsPicked);
    EXPECT_FALSE(item.GetObject().GetComponent<eng::Collider>()->Enabled());
    Frame(static_cast<int>(0.15f / kDt));
    // About halfway through the 0.3 s flight the scale lies between its start of 1 and its end of
    // 0.6. The bounds are loose so that the test doesn't depend on an exact frame or curve.
    EXPECT_GT(item.GetTransform().LocalScale().x, 0.6f);
    EXPECT_LT(item.GetTransform().LocalScale().x, 1.f);
    Frame(static_cast<int>(0.2f / kDt));
    EXPECT_TRUE(item.mIsPicked);
    EXPECT_FALSE(item.isFlying);
    EXPECT_EQ(Buffs(1, 2001), 1);
    // A taken pickup cannot be flown again.
    item.FlyToCharacter(Of(1).system, 0.3f, 0.6f);
    EXPECT_FALSE(item.isFlying);
}

TEST_F(PickupTest, ATargetDyingHalfWaySendsThePickupBackAndForbidsItAgain) {
    const glm::vec3 start = At(1) + glm::vec3(2.f, 0.5f, 0.f);
    CombatDropItem& item = Pickup(start);
    Frame(static_cast<int>(0.6f / kDt));
    ASSERT_TRUE(item.GetObject().GetComponent<eng::Collider>()->Enabled());
    // Out of the fighter's reach for contacts.
    Of(1).view->GetTransform().SetPosition({-8.f, 0.f, -8.f});
    item.FlyToCharacter(Of(1).system, 1.f, 0.5f);
    // 0.4 s into a flight of 1 s, so the item has left its start and has shrunk when the target
    // dies.
    Frame(static_cast<int>(0.4f / kDt));
    Of(1).system->ChangeHp(2, -100000);
    Frame();
    // Compared exactly: the saved start position has to be put back, not approached by running the
    // flight in reverse.
    EXPECT_EQ(item.GetTransform().Position(), start);
    EXPECT_EQ(item.GetTransform().LocalScale(), glm::vec3(1.f));
    EXPECT_FALSE(item.MIsPicked);
    EXPECT_EQ(Buffs(1, 2001), 0);
    EXPECT_FALSE(item.GetObject().GetComponent<eng::Collider>()->Enabled());
    // A new forbid time of 0.5 s began when the item came back, and 0.55 s outlasts it.
    Frame(static_cast<int>(0.55f / kDt));
    EXPECT_TRUE(item.GetObject().GetComponent<eng::Collider>()->Enabled());
}

TEST_F(PickupTest, ATargetDestroyedStopsTheFlight) {
    CombatDropItem& item = Pickup(At(2) + glm::vec3(-2.f, 0.5f, 0.f));
    item.FlyToCharacter(Of(2).system, 1.f, 0.5f);
    Frame(3);
    eng::Destroy(Of(2).view->GetObject());
    Frame(2);
    EXPECT_FALSE(item.isFlying);
    EXPECT_FALSE(item.MIsPicked);
    // Taken after the flight has stopped. The item need not be back at its start here, it just may
    // not move any further.
    const glm::vec3 where = item.GetTransform().Position();
    Frame();
    EXPECT_EQ(item.GetTransform().Position(), where);
    EXPECT_EQ(Buffs(2, 2001), 0);
}

TEST_F(PickupTest, AZeroLengthFlightArrivesAtOnce) {
    CombatDropItem& item = Pickup(At(1) + glm::vec3(1.f, 0.5f, 0.f));
    item.FlyToCharacter(Of(1).system, 0.f, 0.5f);
    Frame();
    EXPECT_TRUE(item.mIsPicked);
    const glm::vec3 p = item.GetTransform().Position();
    // With a duration of 0, elapsed time over duration can be 0 / 0, which is NaN and would spread
    // into the position.
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    EXPECT_EQ(Buffs(1, 2001), 1);
}

TEST_F(PickupTest, APickupDestroyedDuringItsWaitNeverTurnsItsColliderOn) {
    CombatDropItem& item = Pickup({0.f, 0.f, 0.f});
    // A Ref to the collider lets the test confirm that it is still there after the item component
    // is destroyed.
    eng::Ref<eng::Collider> collider(item.GetObject().GetComponent<eng::Collider>());
    item.GetObject().GetComponent<eng::Collider>()->GetObject();
    eng::Destroy(item);  // the component alone: the collider stays to be looked at
    // 0.7 s is past the 0.5 s wait, so a wait that outlived its component would have turned the
    // collider on by now.
    Frame(static_cast<int>(0.7f / kDt));
    ASSERT_NE(collider.Get(), nullptr);
    EXPECT_FALSE(collider->Enabled());
}

}  // namespace
