/*
 * Drives the brawl's dropped items through a live controller: how drops spread, when none appear,
 * and how picked items are pooled and reused. The fixture makes a Brawl controller and its item
 * lists, then tests start CreateDropItem without awaiting it and call Settle so that pending loads
 * can finish before objects are counted. A picked item goes through OnDropItemPicked and then
 * UpdateDropItems, which takes it off dropItems and leaves it inactive in cachedDictionary under
 * its template name. Placement is tested apart from loading by scripting the random floats that
 * GetDropPosition consumes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_system.h"
#include "engine/core/engine.h"
#include "tests/game/Hotfix/GameLogic/Combat/Brawl/brawl_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using brawl_test::BrawlTest;

class DropTest : public BrawlTest {
protected:
    void SetUp() override {
        Rows();
        Package();
        controller = &Controller(GamePlayStateType::Brawl);
        // The lists must exist before a drop is requested, because CreateDropItem makes nothing
        // while dropItems is unset.
        controller->InitializeDropItemsInfo();
    }

    // The pickups the controller lists, after the next frame step.
    std::vector<CombatDropItem*> Lying() {
        std::vector<CombatDropItem*> out;
        // The entries are weak references, so a destroyed pickup yields null and is skipped. The
        // optional is dereferenced unchecked, so this must not be called after dropItems was
        // reset.
        for (const auto& ref : *controller->dropItems)
            if (eng::Transform* t = ref.Get())
                out.push_back(t->GetObject().GetComponent<CombatDropItem>());
        return out;
    }

    // Counts components in the whole world and not in the controller's lists, so an object the
    // controller lost track of still shows up.
    int Pickups() const {
        return static_cast<int>(
            const_cast<DropTest*>(this)->world().FindComponents<CombatDropItem>(true).size());
    }

    CombatLogicSingleton* controller = nullptr;
};

TEST_F(DropTest, ThreeDropsAtOnePointLieApartInTheDisc) {
    SeededDraws();
    const glm::vec3 at{2.f, 0.5f, -1.f};
    controller->CreateDropItem(101, 3, at).Forget();
    Settle();
    const std::vector<CombatDropItem*> items = Lying();
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const glm::vec3 p = items[i]->GetTransform().Position();
        // Only x and z are spread; the height is passed through exactly.
        EXPECT_EQ(p.y, at.y);
        EXPECT_LE(glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z)), 1.f + 1e-5f);
        EXPECT_EQ(items[i]->GetTransform().Rotation(), glm::quat(1.f, 0.f, 0.f, 0.f));
        EXPECT_EQ(items[i]->mConfig, Item("101"));
        for (std::size_t j = i + 1; j < items.size(); ++j)
            EXPECT_GE(glm::distance(p, items[j]->GetTransform().Position()), 0.3f);
    }
}

TEST_F(DropTest, WithTheDiscCrowdedTheSixthDrawIsUsedUnchecked) {
    // An item at every draw: each of the first five is refused, the sixth is taken.
    eng::GameObject& crowd = world().CreateObject("Crowd");
    // The new object stays at the origin, exactly where a 0, 0 draw lands, so its distance of 0 is
    // below the 0.3 gap.
    controller->dropItems->emplace_back(&crowd.GetTransform());
    floatRanges.clear();
    scriptedFloats = {};
    for (int i = 0; i < 6; ++i) {
        scriptedFloats.push_back(0.f);
        scriptedFloats.push_back(0.f);
    }
    scriptedFloats.push_back(0.5f);  // not reached
    const glm::vec3 p = controller->GetDropPosition({0.f, 0.f, 0.f}, 1.f, 0.3f);
    // Six draws of two floats each make 12; a seventh attempt would have consumed the trailing
    // 0.5.
    EXPECT_EQ(floatRanges.size(), 12u);
    EXPECT_EQ(p, glm::vec3(0.f));
    // A free first draw is used at once.
    floatRanges.clear();
    scriptedFloats = {0.5f, 0.5f};
    // The draw is scaled by the radius: 0.5 times 2 gives 1 on both axes, about 1.41 from the
    // crowd.
    EXPECT_EQ(controller->GetDropPosition({0.f, 0.f, 0.f}, 2.f, 0.3f), glm::vec3(1.f, 0.f, 1.f));
    EXPECT_EQ(floatRanges.size(), 2u);
    // Points outside the disc are drawn again.
    scriptedFloats = {1.f, 1.f, -0.5f, 0.f};
    // The pair (1, 1) has length 1.41 and falls outside radius 1; (-0.5, 0) is inside and 0.5 from
    // the crowd, so it is taken.
    EXPECT_EQ(controller->GetDropPosition({0.f, 0.f, 0.f}, 1.f, 0.3f), glm::vec3(-0.5f, 0.f, 0.f));
}

TEST_F(DropTest, NothingDropsWhilePausedWithoutARowOrBeforeTheLists) {
    SeededDraws();
    controller->IsPauseCombat = true;
    controller->CreateDropItem(101, 2, {}).Forget();
    controller->IsPauseCombat = false;
    controller->CreateDropItem(999, 2, {}).Forget();
    Settle();
    EXPECT_EQ(Pickups(), 0);
    auto& fresh = *controller;
    // Unset lists stand for a controller on which InitializeDropItemsInfo has not run.
    fresh.dropItems.reset();
    fresh.CreateDropItem(101, 2, {}).Forget();
    Settle();
    EXPECT_EQ(Pickups(), 0);
}

TEST_F(DropTest, AMissingTemplateLogsItsNameAndTheOtherItemsAreStillTried) {
    controller->CreateDropItem(102, 3, {}).Forget();
    Settle();
    // One line per requested item shows that a failed load does not end the loop.
    EXPECT_EQ(Logged(eng::LogType::Error, "加载掉落物预制体失败：Pfb_Missing"), 3);
    EXPECT_EQ(Pickups(), 0);
}

TEST_F(DropTest, APickedItemIsPooledAtTheNextStepAndTheNextDropReusesIt) {
    SeededDraws();
    controller->CreateDropItem(101, 1, {}).Forget();
    Settle();
    ASSERT_EQ(Lying().size(), 1u);
    CombatDropItem* item = Lying()[0];
    controller->OnDropItemPicked(item);
    // Null is accepted, and the pool size of 1 below shows that it adds no entry.
    controller->OnDropItemPicked(nullptr);
    controller->UpdateDropItems();
    EXPECT_TRUE(Lying().empty());
    EXPECT_FALSE(item->GetObject().ActiveSelf());
    ASSERT_EQ((*controller->cachedDictionary)["Pfb_TestPickup"].size(), 1u);
    // The next drop takes it at once: no load, no new object.
    controller->CreateDropItem(101, 1, {3.f, 0.f, 3.f}).Forget();
    EXPECT_TRUE(item->GetObject().ActiveSelf());
    EXPECT_EQ(Pickups(), 1);
    controller->UpdateDropItems();
    ASSERT_EQ(Lying().size(), 1u);
    EXPECT_EQ(Lying()[0], item);
    EXPECT_NEAR(item->GetTransform().Position().x, 3.f, 1.f);
}

TEST_F(DropTest, APooledObjectDestroyedWithItsSceneIsNeverActivated) {
    SeededDraws();
    controller->CreateDropItem(101, 1, {}).Forget();
    Settle();
    CombatDropItem* item = Lying()[0];
    // The weak reference turns null on destruction, while the raw item pointer must not be used
    // after that frame.
    eng::Ref<eng::GameObject> pooled(&item->GetObject());
    controller->OnDropItemPicked(item);
    controller->UpdateDropItems();
    eng::Destroy(item->GetObject());
    Frame();
    ASSERT_EQ(pooled.Get(), nullptr);
    controller->CreateDropItem(101, 1, {}).Forget();
    Settle();
    EXPECT_EQ(Pickups(), 1);
    // The dead entry has left the pool, so the single pickup counted above is a newly made one.
    EXPECT_TRUE((*controller->cachedDictionary)["Pfb_TestPickup"].empty());
}

TEST_F(DropTest, AControllerDestroyedWhileALoadIsPendingLeavesNoObject) {
    SeededDraws();
    // With five frames per load, the single Frame below leaves both drops still loading when the
    // controller is destroyed.
    engine().Assets().SetLoadFrames(5);
    controller->CreateDropItem(101, 2, {}).Forget();
    Frame();
    eng::Destroy(controller->GetObject());
    Settle(30);
    EXPECT_EQ(Pickups(), 0);
    EXPECT_FALSE(CombatLogicSingleton::isInstanceAlive());
}

TEST_F(DropTest, OutsideTheBrawlTheFrameStepDoesNothing) {
    auto& c = *controller;
    c.dropItems.reset();
    c.tobeRemoveDropItems.reset();
    c.UpdateDropItems();
    c.OnDropItemPicked(nullptr);
    // The frame step must not create the lists on its own.
    EXPECT_FALSE(c.dropItems.has_value());
}

}  // namespace
