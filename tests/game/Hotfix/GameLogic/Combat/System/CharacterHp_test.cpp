/*
 * Tests damage, healing, death, revival and disposal through ChangeHp and the calls around it.
 * Match sets up one local player, a team-mate and an enemy with 100 hp each, and the tests then
 * hit them without stepping frames, so each effect must happen inside the call itself. Events
 * arrive as strings in the shared list heard, whose order is part of what is checked, so tests
 * clear it before the step they measure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "engine/core/object.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class CharacterHp : public CombatTest {
protected:
    // Seat 1 the local player (camp 1), seat 2 its team-mate, seat 3 an enemy (camp 2), all
    // built with 100 hp; no frame stepped.
    void Match(GamePlayStateType mode) {
        for (auto& l : levels)
            l.MaxHp = 100;
        // This id makes its holder immune to damage; the row itself carries no value. Buff 50
        // below is an ordinary speed buff, used to see whether a death removes buffs.
        AddBuff(666666, 0, 0, 0, 0.f, 10.f);
        AddBuff(50, 4, 1, 0, 0.f, 10.f);
        InstallTables();
        controller = &Controller(mode);
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp1);
        Seat(3, 1003, CombatCamp::Camp2);
        for (int id : {1, 2, 3})
            Build(id);
        Audio();
        // Recording starts after the fighters are built, so heard holds what the test itself
        // causes.
        Record();
    }
    CharacterSystem& S(int id) { return *Of(id).system; }
    bool BodyShown(int id) { return Of(id).view->roleSingleView->ActiveSelf(); }
    CombatLogicSingleton* controller = nullptr;
};

// ChangeHp takes the attacker's id and a signed amount. The first hit leaves 70; the second
// overshoots and stops at 0. The broadcast carries the killer's and victim's names, then their
// camps. The controller's damages list gains one attacker id per hit that counts, so it stays at
// two after the ignored calls.
TEST_F(CharacterHp, DamageRecordsTheAttackerAndTheKillingBlowRunsTheDeathOnce) {
    Match(GamePlayStateType::Combat);
    auto& enemy = S(3);
    auto& f3 = Of(3);

    enemy.ChangeHp(2, -30);
    EXPECT_EQ(enemy.CurHp(), 70);
    EXPECT_EQ(enemy.MAtkerId(), 2);
    EXPECT_FALSE(enemy.IsDead());
    EXPECT_EQ(f3.controller->damages, std::vector<int>{2});
    EXPECT_EQ(f3.headBar->Health, 70);

    enemy.ChangeHp(2, -500);
    EXPECT_EQ(enemy.CurHp(), 0);
    EXPECT_TRUE(enemy.IsDead());
    // A team-mate's kill: broadcast, no kill shake, no kill count.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"OnRoleDead(3,1003001)", "BroadcastKillInfo(p2,p3,1,2)"}));
    EXPECT_EQ(controller->LocalPlayerKillCalls, 0);
    EXPECT_FALSE(BodyShown(3));

    // Ignored after the death: no second handling, no heal, no new attacker.
    enemy.ChangeHp(1, -10);
    enemy.ChangeHp(1, 40);
    EXPECT_EQ(enemy.CurHp(), 0);
    EXPECT_EQ(enemy.MAtkerId(), 2);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(f3.controller->damages.size(), 2u);
}

TEST_F(CharacterHp, OnlyALocalAttackerShakesTheCameraAndCountsTheKill) {
    struct Case {
        int attacker;
        bool broadcast;
        bool localKill;
    };
    Match(GamePlayStateType::Combat);
    auto& enemy = S(3);
    // 9 names no fighter.
    for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{0, false, false},
                         Case{9, false, false}}) {
        SCOPED_TRACE("attacker " + std::to_string(c.attacker));
        // The same enemy dies once per case, so it must be alive again first. The kill counter is
        // not reset by this, which is why the check below uses the difference.
        enemy.Revive();
        heard.clear();
        const int kills = controller->LocalPlayerKillCalls;
        enemy.ChangeHp(c.attacker, -1000);
        EXPECT_TRUE(enemy.IsDead());
        EXPECT_EQ(Heard("OnRoleDead(3,1003001)"), 1);
        // The broadcast must come right after OnRoleDead. Attacker ids that match no fighter, 0
        // and 9, still kill but are not announced.
        EXPECT_EQ(heard.size() > 1 && heard[1].rfind("BroadcastKillInfo", 0) == 0, c.broadcast);
        EXPECT_EQ(Heard("FireCameraShake(5)"), c.localKill ? 1 : 0);
        EXPECT_EQ(controller->LocalPlayerKillCalls - kills, c.localKill ? 1 : 0);
    }
}

TEST_F(CharacterHp, ALocalDeathInTheSplashSendsItsMessagesAndEventsInOrder) {
    Match(GamePlayStateType::Combat);
    // The buff gives the death something to clear: its removal causes the
    // OnAttributeValueChangedByBuff in the list below. The event from attaching it is wiped by the
    // clear that follows.
    S(1).AttachBuff(1, 50);
    heard.clear();

    S(1).ChangeHp(3, -100);
    EXPECT_EQ(heard,
              (std::vector<std::string>{
                  "OnRoleDead(1,1001001)", "BroadcastKillInfo(p3,p1,2,1)",
                  "OnAttributeValueChangedByBuff", "ShowScreenFrameEft(false)",
                  "ShowScreenSpeedEft(false,0)", "WaitForRevive(5)", "ShotJoyPressChanged(false)",
                  "SkillJoyPressChanged(false)", "Event72", "Event36(true)"}));
    EXPECT_FALSE(S(1).HasBuff(50));
    EXPECT_FALSE(BodyShown(1));
    ASSERT_FALSE(Audio().Played().empty());
    EXPECT_EQ(Audio().Played().back().key, "revive5s001");
    EXPECT_EQ(Audio().Played().back().type, GameAudioMgr::SoundType::UI);
}

TEST_F(CharacterHp, InTheBeginnerMatchAndTheBrawlALocalDeathGetsNoCountdownAndKeepsItsBody) {
    for (GamePlayStateType mode : {GamePlayStateType::Guide, GamePlayStateType::Brawl}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The fighters are built once. The second round only switches the mode on the live
        // controller and revives the fighter that died in the first.
        if (controller == nullptr)
            Match(mode);
        controller->playState = mode;
        S(1).Revive();
        S(1).AttachBuff(1, 50);
        heard.clear();
        S(1).ChangeHp(3, -100);
        EXPECT_TRUE(S(1).IsDead());
        EXPECT_EQ(Heard("WaitForRevive(5)"), 0);
        EXPECT_EQ(Heard("Event36(true)"), 0);
        EXPECT_TRUE(BodyShown(1));
        EXPECT_FALSE(S(1).HasBuff(50));
    }
}

// Revive must reset whatever marks a death as handled. Otherwise a single blow of 100 against the
// refilled 100 hp would reach zero without running the death again.
TEST_F(CharacterHp, ARevivedFighterKilledByItsFirstHitDiesInFullAgain) {
    Match(GamePlayStateType::Combat);
    auto& enemy = S(3);
    enemy.ChangeHp(1, -100);
    enemy.Revive();
    EXPECT_EQ(enemy.CurHp(), 100);
    EXPECT_FALSE(enemy.IsDead());
    EXPECT_TRUE(BodyShown(3));
    EXPECT_EQ(Of(3).headBar->Health, 100);

    heard.clear();
    enemy.ChangeHp(1, -100);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"OnRoleDead(3,1003001)", "BroadcastKillInfo(p1,p3,1,2)",
                                        "FireCameraShake(5)"}));
    EXPECT_FALSE(BodyShown(3));
}

TEST_F(CharacterHp, HealsStopAtTheMaximumAndImmunityIgnoresDamageAndItsAttacker) {
    Match(GamePlayStateType::Combat);
    auto& s = S(2);
    auto& f = Of(2);
    s.ChangeHp(3, -60);
    // 40 + 500 is cut to 100. The heal comes from id 0 and does not replace attacker 3, which the
    // later check on MAtkerId relies on.
    s.ChangeHp(0, 500);
    EXPECT_EQ(s.CurHp(), 100);
    EXPECT_EQ(f.headBar->Health, 100);
    EXPECT_EQ(f.headBar->MaxHealth, 100);

    s.AttachBuff(2, 666666);
    s.ChangeHp(1, -50);
    EXPECT_EQ(s.CurHp(), 100);
    EXPECT_EQ(s.MAtkerId(), 3);
    EXPECT_EQ(f.controller->damages, std::vector<int>{3});
    // A change of zero must not be taken for a killing blow.
    s.ChangeHp(0, 0);
    EXPECT_FALSE(s.IsDead());
}

TEST_F(CharacterHp, TheReviveFlagAndTheEscapeMarkAreKept) {
    Match(GamePlayStateType::Combat);
    auto& s = S(3);
    EXPECT_TRUE(s.CanRevive());
    s.ForbidRevive();
    EXPECT_FALSE(s.CanRevive());
    EXPECT_FALSE(s.IsEscape());
    s.SetEscape(true);
    EXPECT_TRUE(s.IsEscape());
}

// After Dispose the object can still be held and called. Its last state stays readable, here 100 -
// 30 = 70 hp, while a lethal hit, a revive and a buff leave no trace and raise no event.
TEST_F(CharacterHp, ADisposedFighterAnswersItsGettersAndIgnoresChanges) {
    Match(GamePlayStateType::Combat);
    auto& s = S(3);
    s.ChangeHp(1, -30);
    s.Dispose();
    heard.clear();
    s.ChangeHp(1, -500);
    s.Revive();
    s.AttachBuff(1, 50);
    EXPECT_EQ(s.CurHp(), 70);
    EXPECT_EQ(s.MId, 3);
    EXPECT_FALSE(s.IsDead());
    EXPECT_FALSE(s.HasBuff(50));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
