/*
 * Tests the breakable boxes of a brawl: damage and drops, hit flash and shake, poison, tuning
 * values from the config, and the spawner that turns anchors into boxes. Boxes register in a
 * static live list when initialised and leave it when their destruction is carried out, at the end
 * of a frame. Tests therefore run a frame after breaking a box before they expect the list to
 * shrink. Drops are recorded as requests on the controller, which the tests read instead of
 * looking for real items. The spawner tests build on the same set-up and add a packaged scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Brawl/CombatBoxSpawner.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "engine/paint/material.h"
#include "tests/game/Hotfix/GameLogic/Combat/Brawl/brawl_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using brawl_test::BrawlTest;

class BoxTest : public BrawlTest {
protected:
    void SetUp() override {
        Rows();
        InstallTables();
        controller = &Controller(GamePlayStateType::Brawl);
    }

    // The keyword on the first renderer's first material stands for the flash, so the box needs at
    // least one renderer with a material.
    static bool Flashing(CombatBox& box) {
        auto* renderer = box.characterRenderers[0].Get();
        return renderer->GetMaterials()[0]->IsKeywordEnabled("HIT_FLASH");
    }

    CombatLogicSingleton* controller = nullptr;
};

TEST_F(BoxTest, DamageBreaksABoxOnceAtZeroAndDropsItsPickupsOnce) {
    struct Case {
        std::vector<int> hits;
        int hp;
        bool broken;
    };
    // The box has 300 health: 299 leaves it standing with 1, 300 breaks it exactly, and more is
    // clamped to 0. In the last case the second hit lands on a box already broken and must not
    // drop again.
    const std::vector<Case> cases = {
        {{299}, 1, false}, {{300}, 0, true}, {{1000}, 0, true}, {{300, 50}, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits.front());
        // The controller is shared by the cases, so requests from the previous one have to go
        // first.
        controller->DropItemRequests.clear();
        CombatBox& box = Box("box01", {1.f, 0.f, 2.f});
        // Turns null once the box is destroyed. After the frame below the plain reference may
        // dangle, so only this one is used there.
        eng::Ref<CombatBox> ref(&box);
        ASSERT_EQ(box.MCurHp(), 300);
        for (int hit : c.hits)
            box.OnDamage(hit);
        EXPECT_EQ(box.MCurHp(), c.hp);
        EXPECT_EQ(box.GetObject().IsPendingDestroy(), c.broken);
        ASSERT_EQ(controller->DropItemRequests.size(), c.broken ? 1u : 0u);
        if (c.broken) {
            EXPECT_EQ(controller->DropItemRequests[0].itemId, 101);
            EXPECT_EQ(controller->DropItemRequests[0].count, 2);
            EXPECT_EQ(controller->DropItemRequests[0].position, glm::vec3(1.f, 0.f, 2.f));
            // Still live until the end of the frame, then gone from the list.
            EXPECT_EQ(CombatBox::GetAliveCombox().size(), 1u);
        }
        Frame();
        EXPECT_EQ(ref.Get() == nullptr, c.broken);
        // A box that survived its hits is removed here, so the next case starts with an empty live
        // list.
        if (CombatBox* left = ref.Get())
            eng::Destroy(left->GetObject());
        Frame();
        EXPECT_TRUE(CombatBox::GetAliveCombox().empty());
    }
}

TEST_F(BoxTest, OneSplashBreaksTwoBoxesAndBothDrop) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Build(1, {-8.f, 0.f, -8.f});
    controller->CurState = CombatSubState::Fighting;
    scriptedInts = {0};
    Box("box01", {1.f, 0.f, 0.f});
    Box("box01", {-1.f, 0.f, 0.f});
    Box("box01", {6.f, 0.f, 0.f});  // outside the splash
    // Radius 2 reaches the boxes 1 m away on either side but not the one at 6 m, and 500 damage
    // exceeds their 300 health. Breaking the first must not make the loop skip the second.
    controller->OnSkillBulletTrigger(1, 1, {0.f, 0.f, 0.f}, CombatCamp::Camp1, 2.f, 500);
    ASSERT_EQ(controller->DropItemRequests.size(), 2u);
    // The drops follow the order in which the boxes were created.
    EXPECT_EQ(controller->DropItemRequests[0].position.x, 1.f);
    EXPECT_EQ(controller->DropItemRequests[1].position.x, -1.f);
    Frame();
    ASSERT_EQ(CombatBox::GetAliveCombox().size(), 1u);
    EXPECT_EQ(CombatBox::GetAliveCombox()[0]->MCurHp(), 300);
}

TEST_F(BoxTest, AHitFlashesForItsDurationOnThatBoxOnlyAndTheRestPhaseStartsNoFlash) {
    CombatBox& hit = Box("box01");
    CombatBox& other = Box("box01", {4.f, 0.f, 0.f});
    HeadBar& bar = hit.GetObject().AddComponent<HeadBar>();
    hit.mHpBar = eng::Ref<HeadBar>(&bar);
    hit.OnDamage(10);
    EXPECT_TRUE(Flashing(hit));
    EXPECT_FALSE(Flashing(other));
    // On for flashDuration (0.2 s), then off for the rest phase (0.5 s).
    int on = 0;
    // Counts the lit frames, about 14 for 0.2 s at 1/70 s each. The check allows one frame of
    // difference because the time is only sampled once a frame.
    while (Flashing(hit) && on < 100) {
        Frame();
        ++on;
    }
    EXPECT_NEAR(on * kDt, hit.flashDuration, kDt);
    // This hit falls into the rest phase. It starts no flash but still takes health, so the bar
    // reads 300 - 10 - 10 = 280.
    hit.OnDamage(10);
    EXPECT_FALSE(Flashing(hit));
    EXPECT_EQ(bar.Health, 280);
    // 0.6 s is longer than the 0.5 s rest, so the next hit may flash again.
    Frame(static_cast<int>(0.6f / kDt));
    hit.OnDamage(10);
    EXPECT_TRUE(Flashing(hit));
}

TEST_F(BoxTest, AShakeStaysWithinItsFallingRangeAndRestoresTheRestPose) {
    // The shake offsets are random, and seeding makes each run draw the same ones.
    SeededDraws();
    CombatBox& box = Box("box01", {2.f, 0.f, 3.f});
    const glm::vec3 rest = box.GetTransform().LocalPosition();
    const glm::quat restRotation = box.GetTransform().LocalRotation();
    box.OnDamage(10);
    bool moved = false;
    // 0.29 s is 20 frames, which ends just inside the 0.3 s shake, so k stays positive for the
    // whole loop.
    for (int i = 0; i < static_cast<int>(0.29f / kDt); ++i) {
        Frame();
        // The timer counts down through the shake and then the rest interval, so k is the share of
        // the shake still left. With the defaults, a timer of 0.45 gives (0.45 - 0.3) / 0.3 = 0.5
        // and limits the offset to 0.01.
        const float k = (box._shakeTimer - box.shakeInterval) / box.shakeDuration;
        const glm::vec3 d = box.GetTransform().LocalPosition() - rest;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::abs(d[axis]), box.shakeRange * k + 1e-6f);
        moved = moved || glm::length(d) > 0.f;
    }
    EXPECT_TRUE(moved);
    // Takes the total past 0.3 s. The pose must then match exactly, with no small offset left
    // behind.
    Frame(10);
    EXPECT_EQ(box.GetTransform().LocalPosition(), rest);
    EXPECT_EQ(box.GetTransform().LocalRotation(), restRotation);
}

TEST_F(BoxTest, AHitThatLeavesFullHealthStartsNoFlashOrShake) {
    CombatBox& box = Box("box01");
    const glm::vec3 rest = box.GetTransform().Position();
    box.OnDamage(0);
    EXPECT_FALSE(Flashing(box));
    EXPECT_EQ(box._shakeTimer, 0.f);
    Frame(5);
    EXPECT_EQ(box.GetTransform().Position(), rest);
    // Calling OnHit directly does flash, so it is OnDamage that holds the effect back while health
    // is full.
    box.OnHit();
    EXPECT_TRUE(Flashing(box));
}

TEST_F(BoxTest, ABoxExactlyAtTheCircleRadiusIsInPoisonAndHidesItsBar) {
    eng::GameObject& circleObject = world().CreateObject("PoisonCircle");
    PoisonCircle& circle = circleObject.AddComponent<PoisonCircle>();
    // 3 and 4 along the axes make a distance of exactly 5 from the circle's centre at the origin.
    CombatBox& box = Box("box01", {3.f, 0.f, 4.f});
    eng::GameObject& barObject = world().CreateObject("HpBar");
    barObject.GetTransform().SetParent(&box.GetTransform());
    box.mHpBar = eng::Ref<HeadBar>(&barObject.AddComponent<HeadBar>());
    EXPECT_FLOAT_EQ(box.distanceToCircleCenter, 5.f);
    // Slightly larger than the distance, so the box is still inside the clear area. At exactly 5
    // it counts as poisoned.
    circle.MCurInnerRadius = 5.01f;
    Frame();
    EXPECT_FALSE(box.IsInPoisonCircle);
    EXPECT_TRUE(barObject.ActiveSelf());
    circle.MCurInnerRadius = 5.f;
    Frame();
    EXPECT_TRUE(box.IsInPoisonCircle);
    EXPECT_FALSE(barObject.ActiveSelf());
    // Once in, always in; the fight start shows every live box's bar again.
    circle.MCurInnerRadius = 10.f;
    Frame();
    EXPECT_TRUE(box.IsInPoisonCircle);
    CombatBox::ShowHealbar();
    EXPECT_TRUE(barObject.ActiveSelf());
}

TEST_F(BoxTest, FewerThanFourPropertiesKeepZeroHpAndIgnoreDamage) {
    CombatBox& box = Box("box_short");
    box.OnDamage(100);
    // The health was 0 from the start, so damage does not count as breaking the box: no
    // destruction and no drops.
    EXPECT_EQ(box.MCurHp(), 0);
    EXPECT_FALSE(box.GetObject().IsPendingDestroy());
    EXPECT_TRUE(controller->DropItemRequests.empty());
    // A missing row leaves the box outside the live list.
    eng::GameObject& o = world().CreateObject("Bare");
    o.AddComponent<CombatBox>().InitializeBox(nullptr);
    // The one entry is box_short, which does join the list despite its missing properties.
    EXPECT_EQ(CombatBox::GetAliveCombox().size(), 1u);
}

TEST_F(BoxTest, RowOneHundredThreeSetsTheFlashOrLeavesTheDefaults) {
    auto row = combat_test::Blank<cfg::Ferrowick::GameConfig>();
    row.Id = 103;
    // The first value sets both flash material properties, and the third to eighth set the six
    // timing and range fields in order. The 9 in second place must show up in none of them.
    row.FloatParams = {0.4f, 9.f, 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 2.f};
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        gameConfigs.clear();
        if (full)
            gameConfigs.push_back(row);
        else {
            auto shortRow = row;
            // One value short of eight rejects the row as a whole: even the values that are
            // present are ignored in favour of the defaults.
            shortRow.FloatParams.resize(7);
            gameConfigs.push_back(shortRow);
        }
        // Installed again before the box is made, so that the box is set up from this case's row.
        InstallTables();
        CombatBox& box = Box("box01");
        eng::Material& m = *box.characterRenderers[0].Get()->GetMaterials()[0];
        const float flash = full ? 0.4f : 0.9f;
        EXPECT_FLOAT_EQ(m.GetFloat(eng::PropertyId("_FlashIntensity")), flash);
        EXPECT_FLOAT_EQ(m.GetFloat(eng::PropertyId("_FlashSmooth")), flash);
        const std::vector<float> expected =
            full ? std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 2.f}
                 : std::vector<float>{0.2f, 0.5f, 0.3f, 0.3f, 0.02f, 1.f};
        EXPECT_EQ((std::vector<float>{box.flashDuration, box.flashInterval, box.shakeDuration,
                                      box.shakeInterval, box.shakeRange, box.rotateRange}),
                  expected);
    }
}

TEST_F(BoxTest, HideAllKeepsTheListAndANewSceneStartsWithItsOwnBoxes) {
    CombatBox& a = Box("box01");
    Box("box01", {3.f, 0.f, 0.f});
    CombatBox::HideAll();
    EXPECT_FALSE(a.GetObject().ActiveSelf());
    EXPECT_EQ(CombatBox::GetAliveCombox().size(), 2u);
    // Walks a copy, because the boxes remove themselves from the live list as they are destroyed.
    for (CombatBox* box : std::vector<CombatBox*>(CombatBox::GetAliveCombox()))
        eng::Destroy(box->GetObject());
    Frame();
    EXPECT_TRUE(CombatBox::GetAliveCombox().empty());
}

class SpawnerTest : public BoxTest {
protected:
    void SetUp() override {
        // The base set-up has to run first. The controller is then taken again after Package, so
        // the tests hold the current one.
        BoxTest::SetUp();
        auto noBox = combat_test::Blank<cfg::Ferrowick::CombatItem>();
        noBox.Id = "nobox";
        noBox.PrefabName = "Pfb_NoBox";
        combatItems.push_back(noBox);
        Package();
        controller = &Controller(GamePlayStateType::Brawl);
    }
};

TEST_F(SpawnerTest, AnchorsBecomeBoxesInOrderOneAtATimeAndTheSpawnerGoes) {
    eng::GameObject& spawnerObject = world().CreateObject("BoxSpawner");
    // Inactive until the anchors and the component are in place, so the spawner starts with its
    // complete set of children.
    spawnerObject.SetActive(false);
    // An anchor's name is the item id. Two are valid, one has no row, and one has a row whose
    // prefab carries no box component. The bad ones sit in the middle to show that the spawner
    // goes on past them.
    const std::vector<std::pair<std::string, glm::vec3>> anchors = {{"box01", {2.f, 0.f, 0.f}},
                                                                    {"unknown", {4.f, 0.f, 0.f}},
                                                                    {"nobox", {5.f, 0.f, 0.f}},
                                                                    {"box01", {0.f, 0.f, 6.f}}};
    // The spawner destroys its anchors, so they are held through references that turn null and not
    // through plain pointers.
    std::vector<eng::Ref<eng::GameObject>> anchorRefs;
    for (const auto& [name, at] : anchors) {
        eng::GameObject& anchor = world().CreateObject(name);
        anchor.GetTransform().SetParent(&spawnerObject.GetTransform());
        anchor.GetTransform().SetPosition(at);
        anchor.GetTransform().SetRotation(eng::Transform::EulerToQuat({0.f, 90.f, 0.f}));
        anchorRefs.emplace_back(&anchor);
    }
    spawnerObject.AddComponent<CombatBoxSpawner>();
    eng::Ref<eng::GameObject> spawner(&spawnerObject);
    spawnerObject.SetActive(true);
    // Nothing has loaded the drop data yet. The spawner does so, as the checks at the end show.
    ASSERT_FALSE(controller->dropItems.has_value());
    // The live count after each frame. The sizes are unsigned, so a count that fell would wrap to
    // a huge difference and fail the check below as well.
    std::vector<std::size_t> counts;
    // Ends when the spawner destroys itself, with 60 frames as the limit in case it never does.
    for (int i = 0; i < 60 && spawner.Get() != nullptr; ++i) {
        Frame();
        counts.push_back(CombatBox::GetAliveCombox().size());
    }
    EXPECT_EQ(spawner.Get(), nullptr);
    // Anchors that produced no box must disappear too.
    for (const auto& anchor : anchorRefs)
        EXPECT_EQ(anchor.Get(), nullptr);
    ASSERT_EQ(CombatBox::GetAliveCombox().size(), 2u);
    // One box at a time: the count never jumps by two in one frame.
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(counts[i] - counts[i - 1], 1u);
    CombatBox* first = CombatBox::GetAliveCombox()[0];
    CombatBox* second = CombatBox::GetAliveCombox()[1];
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(2.f, 0.f, 0.f));
    EXPECT_EQ(second->GetTransform().Position(), glm::vec3(0.f, 0.f, 6.f));
    // The anchor's rotation is passed on to the box along with its position.
    EXPECT_NEAR(first->GetTransform().EulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(first->MCurHp(), 300);
    // The boxes are not children of the spawner, otherwise they would be destroyed together with
    // it.
    EXPECT_EQ(first->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(controller->dropItems.has_value());
    EXPECT_TRUE(controller->cachedDictionary.has_value());
    // The box without its component stays as placed; nothing was logged for the skipped ones.
    EXPECT_EQ(Logged(eng::LogType::Error, "unknown"), 0);
}

}  // namespace
