// The brawl bot's additions: the poison edge, the pickups it walks to and the boxes it shoots.
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/AI/AIBrawlController.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "engine/physics/collider.h"
#include "tests/game/Hotfix/GameLogic/Combat/AI/BotFixture.h"

namespace {

using namespace bot_test;

class BrawlBotTest : public BotTest {
protected:
    BrawlBotTest() { brawl = true; }

    // A solid box on layer 10 with a CombatBox.
    CombatBox& Box(glm::vec3 at) {
        auto& object = world().CreateObject("Box");
        object.SetLayer(StaticValue::LAYER_COMBATBOX);
        object.GetTransform().SetPosition(at);
        object.AddComponent<eng::BoxCollider>();
        return object.AddComponent<CombatBox>();
    }
    // A trigger on layer 11 with a CombatDropItem.
    CombatDropItem& Pickup(glm::vec3 at) {
        auto& object = world().CreateObject("Pickup");
        object.SetLayer(StaticValue::LAYER_COMBATDROPITEM);
        object.GetTransform().SetPosition(at);
        auto& sphere = object.AddComponent<eng::SphereCollider>();
        sphere.SetRadius(0.5f);
        sphere.SetTrigger(true);
        return object.AddComponent<CombatDropItem>();
    }
    // The bot keeps thinking where it stands: paused, its agent is off.
    void Hold() {
        CombatLogicSingleton::Instance().PauseAI();
        ASSERT_TRUE(brawlBot->IsPaused());
    }
};

TEST_F(BrawlBotTest, AtThePoisonEdgeItDropsItsBoxAndTargetAndIgnoresBoxes) {
    Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f});
    Frame(35);
    Hold();
    CombatBox& box = Box({0.f, 0.5f, -1.f});
    ASSERT_GT(FramesUntil([&] { return brawlBot->LockedBox() == &box; }, 70), 0);
    brawlBot->OnDamage(1);
    ASSERT_EQ(brawlBot->LockedTargetId(), 1);
    // 0.5 m inside the safe edge.
    auto& circle = world().CreateObject("Circle").AddComponent<PoisonCircle>();
    circle.MCurInnerRadius = glm::length(glm::vec2(BotAt().x, BotAt().z)) + 0.5f;
    Frame();
    EXPECT_EQ(brawlBot->LockedBox(), nullptr);
    EXPECT_EQ(brawlBot->LockedTargetId(), 0);
    EXPECT_EQ(brawlBot->MCurState(), State::Patrol);
    EXPECT_GT(brawlBot->mCheckBoxDeltaTime, 1.9f);
    // Every 0.1 s again while it stays: no box for as long.
    Frame(70 * 3);
    EXPECT_EQ(brawlBot->LockedBox(), nullptr);
    EXPECT_GT(brawlBot->mCheckBoxDeltaTime, 1.8f);
    // Deeper inside the box comes back.
    circle.MCurInnerRadius = 30.f;
    EXPECT_GT(FramesUntil([&] { return brawlBot->LockedBox() == &box; }, 70 * 3), 0);
}

TEST_F(BrawlBotTest, APickupBehindAWallIsSeenUnlessTheWallIsWithinOneMetre) {
    // The arena's wall stands at x 5 to 6, z -3 to 3.
    struct Case {
        const char* name;
        glm::vec3 bot;
        bool locked;
    };
    const Case cases[] = {
        {"wall 4 m away, pickup 8 m", {1.f, 0.f, 0.f}, true},
        {"wall 0.7 m away", {4.3f, 0.f, 0.f}, false},
    };
    Match({8.f, 0.f, 8.f}, {1.f, 0.f, 0.f});
    Frame(35);
    Hold();
    CombatDropItem& item = Pickup({9.f, 0.f, 0.f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Of(4).view->GetTransform().SetPosition(c.bot);
        brawlBot->mLockedDropItem = eng::Ref<CombatDropItem>();
        brawlBot->getDropItem();
        EXPECT_EQ(brawlBot->LockedDropItem() == &item, c.locked);
    }
}

TEST_F(BrawlBotTest, ALockedPickupIsFollowedAndKeepsBoxesAway) {
    Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f});
    Frame(35);
    Hold();
    CombatDropItem& item = Pickup({0.f, 0.f, -1.f});
    Box({-3.f, 0.5f, -5.f});
    ASSERT_GT(FramesUntil([&] { return brawlBot->LockedDropItem() == &item; }, 70), 0);
    Frame(70);
    EXPECT_EQ(brawlBot->LockedBox(), nullptr);
    item.GetTransform().SetPosition({2.f, 0.f, -2.f});
    Frame(8);
    EXPECT_EQ(brawlBot->MMoveTarget(), glm::vec3(2.f, 0.f, -2.f));
    // Picked up: the next scan may lock a box again.
    item.MIsPicked = true;
    EXPECT_GT(FramesUntil([&] { return brawlBot->LockedBox() != nullptr; }, 70 * 2), 0);
}

TEST_F(BrawlBotTest, ABoxOutOfViewOrDestroyedIsGivenUp) {
    Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f});
    Frame(35);
    Hold();
    CombatBox& box = Box({0.f, 0.5f, -2.f});
    ASSERT_GT(FramesUntil([&] { return brawlBot->LockedBox() == &box; }, 70), 0);
    // Beyond the 8-m view: given up at the next box check (every 0.5 s).
    box.GetTransform().SetPosition({0.f, 0.5f, 7.f});
    EXPECT_GT(FramesUntil([&] { return brawlBot->LockedBox() == nullptr; }, 40), 0);
    box.GetTransform().SetPosition({0.f, 0.5f, -2.f});
    ASSERT_GT(FramesUntil([&] { return brawlBot->LockedBox() == &box; }, 70), 0);
    eng::Destroy(box.GetObject());
    Frame();
    EXPECT_EQ(brawlBot->LockedBox(), nullptr);
}

TEST_F(BrawlBotTest, AStillBotWithNothingToDoAimsAlongItsForward) {
    // Without patrol points it walks to (-1, -1) with the lowest draws: it stands there.
    Match({8.f, 0.f, 8.f}, {-1.f, 0.f, -1.f});
    Frame(70 * 3 + 35);
    const InputData input = Input();
    EXPECT_TRUE(input.NewOptMask & kShooting);
    const glm::vec3 forward = Of(4).view->GetTransform().Forward();
    EXPECT_NEAR(glm::dot(input.ShotJoy, glm::vec2(forward.x, forward.z)), 1.f, 1e-3f);
}

}  // namespace
