/*
 * Runs traps through their life and checks what they paint, whom they slow and how they stop.
 * Initialize loads a trap from an item row and starts it, Step advances the clock, and the trap
 * then stamps paint and buffs the fighters in triggerItemList at each interval. Most tests use a
 * bare trap from NewTrap and feed contacts by hand; the last one shows a real effect and lets the
 * physics world report the entry. Stamps arrive through the controller's observer, and buffs are
 * read from the fighters themselves.
 */
#include "Hotfix/GameLogic/Combat/Brawl/CombatTrapItem.h"

#include "Hotfix/GameLogic/Combat/Brawl/register_trap_and_circle_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

constexpr int kSlow = 2101;

// Seat 1 (camp 1) owns the traps; seat 2 is a team-mate, seats 3 and 4 enemies.
class TrapTest : public CombatTest {
protected:
    // The order matters: the trap type is registered before the effect template that names it by
    // string is used, and the table rows are complete before InstallTables. PrepareEffects follows
    // once the tables and the arena exist.
    TrapTest() {
        RegisterTrapAndCircleTypes(engine().Types());
        auto effect = combat_test::Blank<F::Effect>();
        effect.Id = "vortex001";
        effect.Prefabname = "Eft_Vortex";
        effect.Showtime = 3.5f;
        effect.Preloadnum = 1;
        effects.push_back(effect);
        content.Write("Bundles/Effects/Eft_Vortex.template.json", R"({"objects": [{"id": 1,
            "name": "Eft_Vortex", "layer": 13, "components": [
            {"id": 2, "type": "eng.SphereCollider", "fields": {"isTrigger": true, "radius": 2.5}},
            {"id": 3, "type": "Marrowfen.Quillory.CombatTrapItem"},
            {"id": 4, "type": "eng.ParticleSystem"}]}]})");
        AddBuff(kSlow, 1, 0, -30, 0.f, 100.f);
        auto row = combat_test::Blank<F::CombatItem>();
        row.Id = "vortex01";
        // Properties lists the buff ids to apply. FloatParams holds the life in seconds, then the
        // interval, then an optional paint radius that this row leaves out.
        row.Properties = {kSlow};
        row.FloatParams = {1.f, 0.1f};
        combatItems.push_back(row);
        InstallTables();
        BuildArena();
        controller = &Controller(GamePlayStateType::Brawl);
        controller->CurState = CombatSubState::Fighting;
        controller->StampObserver = [this](const PaintParams& p) { stamps.push_back(p); };
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp1);
        Seat(3, 1003, CombatCamp::Camp2);
        Seat(4, 1004, CombatCamp::Camp3);
        PrepareEffects({});
        Build(1, {-8.f, 0.f, -8.f});
        Build(2, {-6.f, 0.f, -8.f});
        Build(3, {8.f, 0.f, 8.f});
        Build(4, {-8.f, 0.f, 8.f});
    }

    // Places the trap at (2, 0, 3), more than 7 m from the nearest fighter and so far outside the
    // 2.5 m trigger. No physical contact occurs, and the list holds just what a test puts in.
    CombatTrapItem& NewTrap() {
        eng::GameObject& go = world().CreateObject("Trap");
        go.GetTransform().SetPosition({2.f, 0.f, 3.f});
        auto& trigger = go.AddComponent<eng::SphereCollider>();
        trigger.SetTrigger(true);
        trigger.SetRadius(2.5f);
        return go.AddComponent<CombatTrapItem>();
    }
    // The last row added, shared by the whole fixture. Tests that need other values copy it and
    // change the copy.
    const F::CombatItem& Row() const { return combatItems.back(); }
    eng::Collider& ColliderOf(int id) {
        return *Of(id).view->GetObject().GetComponent<eng::Collider>();
    }
    // The slow buffs a fighter holds, each from the trap's owner.
    int Slows(int id) {
        int n = 0;
        for (const auto& b : Of(id).system->RunningBuffs()) {
            if (b->BuffId == kSlow) {
                // Checked inside the helper, so each count also proves that the buff is credited
                // to seat 1, the trap's owner.
                EXPECT_EQ(b->AtkerId, 1);
                ++n;
            }
        }
        return n;
    }

    CombatLogicSingleton* controller = nullptr;
    std::vector<PaintParams> stamps;
};

TEST_F(TrapTest, PaintsEveryIntervalOrOncePerLongFrameAndLivesItsTime) {
    struct Case {
        double frame;
        // A life of 1 s at 0.1 s intervals gives 10 stamps. With frames of 0.25 s just 4 frames
        // fit, and missed intervals aren't made up, so there are 4 stamps.
        int paints;  // over the trap's life
    } cases[] = {{0.016, 10}, {0.1, 10}, {0.25, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        engine().SetFixedFrameDelta(c.frame);
        CombatTrapItem& trap = NewTrap();
        auto row = Row();
        row.FloatParams = {};  // the object's defaults: 1 s, 0.1 s
        trap.Initialize(9, 1, CombatCamp::Camp1, &row, 2.f);
        stamps.clear();
        int frames = 0;
        // The limit only ends a trap that never stops: the shortest frame, 0.016 s, needs about 63
        // frames for 1 s.
        while (trap.running && frames < 200) {
            Step();
            ++frames;
        }
        // The trap can stop only on a frame boundary, so its life may differ from 1 s by up to one
        // frame.
        EXPECT_NEAR(frames * c.frame, 1.0, c.frame + 1e-6);
        EXPECT_NEAR(static_cast<int>(stamps.size()), c.paints, 1);
        ASSERT_FALSE(stamps.empty());
        EXPECT_EQ(stamps[0].PaintId, 1);
        EXPECT_FLOAT_EQ(stamps[0].Position.x, 2.f);
        EXPECT_FLOAT_EQ(stamps[0].Position.y, 0.12f);
        EXPECT_FLOAT_EQ(stamps[0].Position.z, 3.f);
        // The row gives no radius, so the one passed to Initialize is used.
        EXPECT_FLOAT_EQ(stamps[0].Radius, 2.f);
        const std::size_t after = stamps.size();
        Step(5);
        EXPECT_EQ(stamps.size(), after) << "a stopped trap paints no more";
        eng::Destroy(trap.GetObject());
        Step();
    }
}

TEST_F(TrapTest, EnemiesInsideAreBuffedAtEntryAndEveryIntervalTheOwnersCampNever) {
    CombatTrapItem& trap = NewTrap();
    auto row = Row();
    row.FloatParams = {3.f, 0.1f};
    trap.Initialize(9, 1, CombatCamp::Camp1, &row, 2.f);
    trap.OnTriggerEnter(ColliderOf(2));  // team-mate
    trap.OnTriggerEnter(ColliderOf(3));
    ASSERT_EQ(trap.triggerItemList.size(), 1u);
    EXPECT_EQ(trap.triggerItemList[0].PlayerId, 3);
    // Entering just lists the fighter. The buff comes from the trap's own frame update.
    EXPECT_EQ(Slows(3), 0);
    Step();
    EXPECT_EQ(Slows(3), 1) << "the first frame after entry";
    Step(5);  // under 0.1 s of 1/70 s frames
    EXPECT_EQ(Slows(3), 1);
    // Eight frames since the first buff come to 8 / 70 = 0.114 s, past the 0.1 s interval, whereas
    // the five before came to 0.071 s.
    Step(3);
    EXPECT_EQ(Slows(3), 2);
    trap.OnTriggerEnter(ColliderOf(4));
    Step();
    EXPECT_EQ(Slows(4), 1);
    Step(70);
    // 80 frames have run since entry, about 1.14 s: one buff at once and some 11 more. The
    // tolerance covers intervals that round up to eight frames, which would give about 10.
    EXPECT_NEAR(Slows(3), 12, 2);
    EXPECT_EQ(Slows(2), 0);
    EXPECT_EQ(Slows(1), 0);
    // Exit removes the first entry of that fighter only.
    trap.OnTriggerEnter(ColliderOf(3));
    // The repeated entry made the list 3, 4, 3. Removing the first match leaves 4, 3, so entries
    // aren't merged per fighter and each exit cancels one entry.
    trap.OnTriggerExit(ColliderOf(3));
    ASSERT_EQ(trap.triggerItemList.size(), 2u);
    EXPECT_EQ(trap.triggerItemList[0].PlayerId, 4);
    EXPECT_EQ(trap.triggerItemList[1].PlayerId, 3);
    trap.OnTriggerExit(ColliderOf(2));  // never entered
    EXPECT_EQ(trap.triggerItemList.size(), 2u);
}

TEST_F(TrapTest, AFighterThatLeftTheMatchIsSkippedAtItsBuffTime) {
    CombatTrapItem& trap = NewTrap();
    trap.Initialize(9, 1, CombatCamp::Camp1, &Row(), 2.f);
    // Time 0 makes the entry due straight away, and no seat has id 99, so the lookup of the
    // fighter fails while the trap is running.
    trap.triggerItemList.push_back({0.f, 99});
    Step(3);
    EXPECT_TRUE(trap.running);
}

TEST_F(TrapTest, ValuesTheRowDoesNotGiveStayAsTheObjectHoldsThem) {
    auto one = Row();
    one.FloatParams = {5.f};
    CombatTrapItem& fresh = NewTrap();
    fresh.Initialize(9, 1, CombatCamp::Camp1, &one, 2.f);
    // The row's single value of 5 is not used: with fewer than two values, both life and interval
    // keep what the object holds.
    EXPECT_FLOAT_EQ(fresh.aliveTime, 1.f);
    EXPECT_FLOAT_EQ(fresh.checkInterval, 0.1f);
    EXPECT_FLOAT_EQ(fresh.paintRadius, 2.f);
    EXPECT_FLOAT_EQ(fresh.paintNextTime, 0.1f);

    auto three = Row();
    three.FloatParams = {3.f, 0.25f, 1.5f};
    CombatTrapItem& reused = NewTrap();
    reused.Initialize(9, 1, CombatCamp::Camp1, &three, 2.f);
    EXPECT_FLOAT_EQ(reused.paintRadius, 1.5f);
    reused.triggerItemList.push_back({0.f, 3});
    engine().SetFixedFrameDelta(0.25);
    // 14 frames of 0.25 s make 3.5 s, enough to use up the 3 s life.
    Step(14);
    EXPECT_FALSE(reused.running);
    reused.Initialize(10, 1, CombatCamp::Camp1, &one, 2.f);
    EXPECT_TRUE(reused.running);
    // The life counts down in the field itself, so a reused trap whose row gives too few values
    // starts with 0 s left, although running is true.
    EXPECT_FLOAT_EQ(reused.aliveTime, 0.f) << "what the last trap left";
    EXPECT_FLOAT_EQ(reused.checkInterval, 0.25f);
    // Unlike life and interval, the radius is set on every Initialize: the earlier 1.5 gives way
    // to the argument.
    EXPECT_FLOAT_EQ(reused.paintRadius, 2.f);
    EXPECT_TRUE(reused.triggerItemList.empty());
    // The ids are replaced, not appended, or the reused trap would hold the slow twice.
    EXPECT_EQ(reused.buffIdList, (std::vector<int>{kSlow}));
}

TEST_F(TrapTest, TheLoopSoundPlaysOnceAtInitialisation) {
    GameAudioMgr& audio = Audio();
    Step();
    CombatTrapItem& trap = NewTrap();
    trap.Initialize(9, 1, CombatCamp::Camp1, &Row(), 2.f);
    // 80 frames outlast the 1 s life, so a sound repeated on an interval or at the stop would be
    // counted too.
    Step(80);
    const auto& played = audio.Played();
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](const auto& p) { return p.key == "grenade_vortex_loop"; }),
              1);
}

TEST_F(TrapTest, AShownTrapEffectHearsItsTriggerAndIsHandedBackOnce) {
    CombatTrapItem* trap = nullptr;
    int effectId = 0;
    EffectManager::Instance()
        .ShowEffectAtPositionAsync("vortex001", CombatCamp::Camp1, {8.f, 0.f, 8.f}, glm::vec3(1.f),
                                   [&](int id, eng::GameObject* go) {
                                       effectId = id;
                                       trap = go != nullptr ? go->GetComponent<CombatTrapItem>()
                                                            : nullptr;
                                   })
        .Forget();
    // No frame has run since the request, so the callback must already have delivered the object.
    ASSERT_NE(trap, nullptr);
    // Read while the effect is out of the pool. The final count of one more therefore means a
    // single return; a second would give two.
    const int pooled = EffectManager::Instance().FreeCount("Eft_Vortex");
    trap->Initialize(effectId, 1, CombatCamp::Camp1, &Row(), 2.f);
    // Seat 3 stands at the trap: the physics world reports the entry to the trap's object.
    Step(3);
    EXPECT_EQ(trap->triggerItemList.size(), 1u);
    EXPECT_GE(Slows(3), 1);
    // With the 3 frames before, this makes 73 frames or about 1.04 s, just past the life of 1 s.
    Step(70);
    EXPECT_FALSE(trap->running);
    EXPECT_EQ(EffectManager::Instance().RunningItem(effectId), nullptr);
    EXPECT_EQ(EffectManager::Instance().FreeCount("Eft_Vortex"), pooled + 1);
}

}  // namespace
