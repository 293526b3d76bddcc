/*
 * Tests how buffs change a fighter's attributes over time: attach, delay, run, expiry, clearing
 * and death. Each test first edits the config rows, then installs the tables, creates the
 * controller, and seats and builds the fighters. After that it attaches buffs and steps frames,
 * comparing the fighter's attributes and buff lists with what the head bar, audio, controller and
 * log recorded. Frame counts matter, because delays and durations are counted down one frame step
 * at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

constexpr int kMaxHp = 1;
constexpr int kAtk = 2;
constexpr int kMoveSpeed = 4;
constexpr int kInstantHp = 9001;

class CharacterAttribute : public CombatTest {
protected:
    // Frames until the fighter's buff runs (or stops running).
    int FramesUntilRunning(CharacterSystem& s, int buffId, bool running) {
        // Works for both directions: pass true to wait for a delayed buff to start, false to wait
        // for it to expire. A waiting buff does not count as held.
        return FramesUntil([&] { return s.HasBuff(buffId) == running; });
    }
    // Frames of 1/70 s that a countdown of `seconds` takes, counted as the fighter counts.
    static int CountdownFrames(float seconds) {
        // Subtracting step by step repeats the fighter's float rounding. Computing seconds × 70
        // instead could be one frame off when the remainder lands just above or below zero.
        int n = 0;
        for (float left = seconds; left > 0.f; left -= kDt)
            ++n;
        return n;
    }
};

// Percentages are in ten-thousandths of the base value, and their part is rounded up before the
// flat part is added. Speed 5.5 with 1000 gives 0.55, rounded to 1, so 6.5; with -1000 it gives
// -0.55, rounded up to 0, so 5.5. Atk 100 with -2550 and 7 flat gives -25.5, rounded to -25, so
// 100 - 25 + 7 = 82.
TEST_F(CharacterAttribute, BuffsRecomputeIntsAndFloatsWithTheirPercentagePartRoundedUp) {
    struct Case {
        int attribute;
        float baseSpeed;
        int flat;
        int percent;
        float speed;  // expected NormalMoveSpeed
        int atk;      // expected Atk
    };
    const std::vector<Case> cases = {
        {kMoveSpeed, 5.5f, 0, 1000, 6.5f, 100},  {kMoveSpeed, 5.0f, 0, 2000, 6.0f, 100},
        {kMoveSpeed, 5.5f, 0, -1000, 5.5f, 100}, {kMoveSpeed, 5.0f, 2, 0, 7.0f, 100},
        {kAtk, 5.0f, 0, 1500, 5.0f, 115},        {kAtk, 5.0f, 7, -2550, 5.0f, 82},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each case has its own role and level row, role 1001 using level 1001001, so one case's
        // base speed cannot leak into another.
        const int role = 1001 + static_cast<int>(i);
        Level(role * 1000 + 1)->NormalMoveSpeed = c.baseSpeed;
        AddBuff(static_cast<int>(i) + 1, c.attribute, c.flat, c.percent);
    }
    InstallTables();
    Controller(GamePlayStateType::Combat);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        Seat(id, 1001 + id - 1, CombatCamp::Camp1, id == 1);
        auto& s = *Build(id).system;
        s.AttachBuff(id, id);
        EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, cases[i].speed) << "case " << i;
        EXPECT_EQ(s.MAttribute.Atk, cases[i].atk) << "case " << i;
        // The buff changes MAttribute while NormalAttribute keeps the base, which later
        // recomputations can start from.
        EXPECT_EQ(s.NormalAttribute().NormalMoveSpeed, cases[i].baseSpeed) << "case " << i;
    }
}

// 1500 ten-thousandths of 1000 is 150, so the maximum goes to 1150 and back. Current hp moves by
// the same 150 each time, which leaves a full fighter full but can take a hurt one down to zero.
TEST_F(CharacterAttribute, AMaximumHpBuffMovesHpByTheDifferenceBothWaysAndNeverBelowZero) {
    AddBuff(1, kMaxHp, 0, 1500, 0.f, 1.f);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1002, CombatCamp::Camp2);
    auto& full = *Build(1).system;
    auto& hurt = *Build(2).system;
    ASSERT_EQ(full.CurHp(), 1000);
    Record();

    full.AttachBuff(1, 1);
    EXPECT_EQ(full.MaxHp(), 1150);
    EXPECT_EQ(full.MAttribute.MaxHp, 1150);
    EXPECT_EQ(full.CurHp(), 1150);
    EXPECT_EQ(Heard("OnAttributeValueChangedByBuff"), 1);

    hurt.AttachBuff(2, 1);
    hurt.ChangeHp(1, -1050);  // 1150 → 100
    ASSERT_EQ(hurt.CurHp(), 100);

    // Both fighters got the buff before a frame was stepped, so the two copies expire in the same
    // frame and hurt can be checked here as well.
    ASSERT_GT(FramesUntilRunning(full, 1, false), 0);
    EXPECT_EQ(full.MaxHp(), 1000);
    EXPECT_EQ(full.CurHp(), 1000);
    EXPECT_EQ(hurt.MaxHp(), 1000);
    EXPECT_EQ(hurt.CurHp(), 0);  // 100 − 150, clamped
}

// The sign is reversed compared with the other attributes: a positive result is damage. 1000
// ten-thousandths of 500 is 50, plus 30 makes 80, so hp falls to 420. The second buff's -200
// heals, and 620 is cut to the maximum of 500.
TEST_F(CharacterAttribute, AnInstantHpBuffDamagesByItsPercentOfMaximumPlusItsValue) {
    AddBuff(1, kInstantHp, 30, 1000);
    AddBuff(2, kInstantHp, -200, 0);
    Level(1001001)->MaxHp = 500;
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1002, CombatCamp::Camp2);
    auto& s = *Build(1).system;
    Build(2);

    s.AttachBuff(2, 1);
    EXPECT_EQ(s.CurHp(), 420);
    EXPECT_EQ(s.MAtkerId(), 2);
    EXPECT_EQ(s.MAttribute.MaxHp, 500);  // no lasting change

    s.AttachBuff(2, 2);  // negative values heal
    EXPECT_EQ(s.CurHp(), 500);
}

TEST_F(CharacterAttribute, ADelayedBuffShowsIconAndSoundAtAttachStartsAfterItsDelayAndRunsItsTime) {
    auto& b = AddBuff(1, kMoveSpeed, 1, 0, 2.f, 5.f);
    b.HeadIcon = "buff_speed";
    b.StartSFX = "buffstart";
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp2, true);
    auto& f = Build(1);
    auto& s = *f.system;
    Audio();

    s.AttachBuff(1, 1);
    ASSERT_EQ(f.headBar->BuffCalls.size(), 1u);
    EXPECT_TRUE(f.headBar->BuffCalls[0].add);
    EXPECT_EQ(f.headBar->BuffCalls[0].buffId, 1);
    EXPECT_EQ(f.headBar->BuffCalls[0].camp, CombatCamp::Camp2);
    EXPECT_EQ(f.headBar->BuffCalls[0].count, 1);
    ASSERT_EQ(Audio().Played().size(), 1u);
    EXPECT_EQ(Audio().Played()[0].key, "buffstart");
    EXPECT_EQ(Audio().Played()[0].type, GameAudioMgr::SoundType::Combat);
    // Waiting: neither counted nor applied.
    EXPECT_FALSE(s.HasBuff(1));
    EXPECT_EQ(s.WaitingBuffs().size(), 1u);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 5.f);

    // The last two AddBuff arguments are the delay and the running time, here 2 s and 5 s. The
    // speed must stay at 5 for the whole delay and rise to 6 in the frame the delay runs out.
    const int delayFrames = CountdownFrames(2.f);
    EXPECT_EQ(FramesUntilRunning(s, 1, true), delayFrames);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 6.f);
    EXPECT_TRUE(s.WaitingBuffs().empty());
    // Counted down once more in the frame it started.
    EXPECT_EQ(FramesUntilRunning(s, 1, false), CountdownFrames(5.f) - 1);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 5.f);
    ASSERT_EQ(f.headBar->BuffCalls.size(), 2u);
    EXPECT_FALSE(f.headBar->BuffCalls[1].add);
    EXPECT_EQ(f.headBar->BuffCalls[1].buffId, 1);
    // The start sound belongs to the attach, so neither the real start nor the end plays another.
    EXPECT_EQ(Audio().Played().size(), 1u);
}

// Attaching a running buff again neither refreshes nor replaces it. The second copy starts 35
// frames, half a second, after the first, so the speed goes 7, then 6 when the first copy ends,
// then 5. HasBuff stays true until the last copy is gone.
TEST_F(CharacterAttribute, TwoAttachesRunTwoIndependentCopies) {
    AddBuff(1, kMoveSpeed, 1, 0, 0.f, 1.f);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    auto& s = *Build(1).system;

    s.AttachBuff(1, 1);
    Frame(35);
    s.AttachBuff(1, 1);
    EXPECT_EQ(s.RunningBuffs().size(), 2u);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 7.f);
    ASSERT_GT(FramesUntil([&] { return s.RunningBuffs().size() == 1; }), 0);
    EXPECT_TRUE(s.HasBuff(1));
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 6.f);
    ASSERT_GT(FramesUntilRunning(s, 1, false), 0);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 5.f);
}

TEST_F(CharacterAttribute, ClearingDropsEachCombatItemBuffsItemAndInABrawlItem101) {
    for (const char* id : {"7", "8"}) {
        auto item = combat_test::Blank<F::CombatItem>();
        item.Id = id;
        combatItems.push_back(item);
    }
    for (int k = 0; k < 3; ++k) {
        auto& b = AddBuff(10 + k, kMoveSpeed, 1, 0, 0.f, 30.f);
        b.Type = F::BuffType::CombatItem;
        // Params holds the item id as text: buff 10 names item 7, buff 11 item 8, and buff 12 an
        // id without a row.
        b.Params = k == 2 ? "99" : std::to_string(7 + k);  // 99: no such item
    }
    AddBuff(20, kMoveSpeed, 1, 0, 3.f, 30.f);  // waiting: dropped without effect
    InstallTables();
    auto& controller = Controller(GamePlayStateType::Brawl);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1002, CombatCamp::Camp2);
    auto& bare = *Build(1, {1.f, 0.f, 2.f}).system;
    auto& carrier = *Build(2, {-3.f, 0.f, 4.f}).system;

    // Without buffs there is nothing to hand back, so the single request is the brawl's own item
    // 101, dropped where the fighter stands.
    bare.ClearAllBuff();
    ASSERT_EQ(controller.DropItemRequests.size(), 1u);
    EXPECT_EQ(controller.DropItemRequests[0].itemId, 101);
    EXPECT_EQ(controller.DropItemRequests[0].count, 1);
    EXPECT_EQ(controller.DropItemRequests[0].position, glm::vec3(1.f, 0.f, 2.f));

    controller.DropItemRequests.clear();
    for (int id : {10, 11, 12, 20})
        carrier.AttachBuff(2, id);
    carrier.ClearAllBuff();
    std::vector<int> items;
    for (const auto& r : controller.DropItemRequests) {
        items.push_back(r.itemId);
        EXPECT_EQ(r.position, glm::vec3(-3.f, 0.f, 4.f));
    }
    // Running buffs are cleared from the last attached to the first: buff 12 yields nothing, 11
    // drops item 8 and 10 drops item 7. Item 101 follows once the buffs are done.
    EXPECT_EQ(items, (std::vector<int>{8, 7, 101}));
    EXPECT_TRUE(carrier.RunningBuffs().empty());
    EXPECT_TRUE(carrier.WaitingBuffs().empty());
    EXPECT_FLOAT_EQ(carrier.MAttribute.NormalMoveSpeed, 5.f);
    EXPECT_EQ(Of(2).headBar->ClearCount, 1);
}

// The same clear in Combat mode makes no request, not even for item 101.
TEST_F(CharacterAttribute, InTheSplashClearingDropsNothing) {
    InstallTables();
    auto& controller = Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Build(1).system->ClearAllBuff();
    EXPECT_TRUE(controller.DropItemRequests.empty());
}

TEST_F(CharacterAttribute, BuffRowsThatAreMissingAreLoggedAndChangeNothing) {
    AddBuff(1, kMoveSpeed, 1, 0, 1.f, 5.f);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    auto& s = *Build(1).system;

    s.AttachBuff(1, 4242);
    EXPECT_EQ(Logged(eng::LogType::Error, "------AttachBuff=4242 is Undefined------"), 1);
    EXPECT_TRUE(s.WaitingBuffs().empty());

    s.AttachBuff(1, 1);
    // The row goes away while the buff waits (the fighter's rows stay alive with the old tables).
    auto old = std::move(GameDataMgr::Instance().ConfigTables);
    buffs.clear();
    InstallTables();
    // A waiting buff whose row is gone still leaves the waiting list when its delay ends. Start
    // and end are each logged once by then, and the speed stays at its base.
    ASSERT_GT(FramesUntil([&] { return s.WaitingBuffs().empty(); }), 0);
    EXPECT_EQ(Logged(eng::LogType::Error, "------_onBuffStart=1 is Undefined------"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "------_onBuffEnd=1 is Undefined------"), 1);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 5.f);
    Frame();
    // The fighter still reads rows of the old tables, so they go back to the manager instead of
    // being destroyed with the local variable at the end of the test.
    GameDataMgr::Instance().ConfigTables = std::move(old);
}

// Buff 1 runs, buff 5 has expired after 0.1 s, and buffs 2 to 4 still wait when buff 3 kills the
// fighter at 0.5 s. The death clears both lists while they are being walked. Buff 4 is due at the
// same moment and must not start on the dead fighter.
TEST_F(CharacterAttribute, ABuffThatKillsItsFighterDuringTheWalkLeavesBothListsEmpty) {
    AddBuff(1, kMoveSpeed, 1, 0, 0.f, 30.f);
    AddBuff(2, kMoveSpeed, 1, 0, 1.f, 30.f);
    AddBuff(3, kInstantHp, 100000, 0, 0.5f, 1.f);
    AddBuff(4, kMoveSpeed, 1, 0, 0.5f, 30.f);
    AddBuff(5, kMoveSpeed, 1, 0, 0.f, 0.1f);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1002, CombatCamp::Camp2);
    auto& s = *Build(1).system;
    Build(2);
    Record();

    for (int id : {1, 2, 3, 4, 5})
        s.AttachBuff(2, id);
    ASSERT_GT(FramesUntil([&] { return s.IsDead(); }), 0);
    EXPECT_TRUE(s.RunningBuffs().empty());
    EXPECT_TRUE(s.WaitingBuffs().empty());
    EXPECT_EQ(s.MAtkerId(), 2);
    EXPECT_FLOAT_EQ(s.MAttribute.NormalMoveSpeed, 5.f);
    EXPECT_EQ(Heard("OnRoleDead(1,1001001)"), 1);
    // A few more frames show that no cleared buff comes back, buff 2 included, although its delay
    // had not run out at the death.
    Frame(3);
    EXPECT_TRUE(s.RunningBuffs().empty());
}

}  // namespace
