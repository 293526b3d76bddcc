/*
 * Drives the main combat screen through a match on stepped time, covering the countdown, paint
 * bars, kill feed, banners, pause, revive wait and cooldowns. StartFight is the usual way in: it
 * seats players, makes the controller, opens the screen and then sends the two events that start
 * the fight. A test next sends a message or writes a screen field such as leftCombatTime, steps
 * frames and reads what is shown. The room data, the paint manager and the controller are
 * singletons shared with the screen, so tests steer it by changing or destroying them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../CombatScreenFixture.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/UI/RealTimeKillItem.h"
#include "Hotfix/UI/UICombatMain/UICombatMain.h"
#include "SDK/Event/EventCenter.h"
#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/input/screen_controls.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace match_screen_test {
namespace {

using GameBase::EventCenter;
using Hotfix::UI::RealTimeKillItem;
using Hotfix::UI::UICombatMain;
using Marrowfen::Quillory::EventId;
using Marrowfen::Quillory::PaintManager;
using Camp = Marrowfen::Quillory::CombatCamp;
namespace Cb = Marrowfen::Quillory::CombatEventDefine;

class CombatMain : public CombatScreenTest {
protected:
    // Seats and controller must exist before the opening, which takes the camp colours from the
    // roster. Passing role 0 gives a screen without a local fighter.
    UICombatMain& OpenMain(int role = 1001) {
        SeatSplash();
        Controller(role);
        return Open<UICombatMain>("UICombatMain");
    }
    UICombatMain& StartFight(int role = 1001) {
        auto& screen = OpenMain(role);
        // StartCombat begins the fight and ShowCombatUI follows it, so on return the countdown is
        // ready to run with the next frame.
        Cb::StartCombat::SendEventMessage();
        EventCenter::Instance().SendEvent<bool>(EventId::ShowCombatUI, true);
        return screen;
    }
    // Puts the countdown at `left` seconds just before the next frame's step.
    void SetLeft(UICombatMain& s, float left) {
        // The coming step takes one frame off the countdown, so that frame is added beforehand.
        // The screen then works with `left` itself, up to float rounding.
        s.leftCombatTime = left + static_cast<float>(kFrameDelta);
        Step();
    }
};

TEST_F(CombatMain, TheCountdownRestsAt100ThenCountsWholeSecondsUp) {
    auto& s = StartFight();
    Step();
    EXPECT_EQ(s.mTextLeftTime->Text(), "100") << "181.5 s shows as 100";
    // The label rounds up to whole seconds and is capped at 100: 150 shows 100, 99.2 rounds up to
    // 100, 98.9 gives 99 and 6.5 gives 7.
    const struct {
        float left;
        const char* shown;
    } cases[] = {{150.f, "100"}, {100.f, "100"}, {99.2f, "100"}, {98.9f, "99"}, {6.5f, "7"}};
    for (const auto& c : cases) {
        SetLeft(s, c.left);
        EXPECT_EQ(s.mTextLeftTime->Text(), c.shown) << c.left;
    }
    auto* pulse = s.mTextLeftTime->GetObject().GetComponent<eng::Animator>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_FALSE(pulse->Enabled());
    // At 6.5 s the pulse was still off; at exactly 5 s it is on and the warning sound has played.
    // The 2 s stepped afterwards stay below the threshold, so a sound tied to the value instead of
    // the crossing would be counted again.
    SetLeft(s, 5.f);
    EXPECT_TRUE(pulse->Enabled());
    EXPECT_EQ(PlayedCount("end5s001"), 1);
    StepSeconds(2.0);
    EXPECT_EQ(PlayedCount("end5s001"), 1) << "once per screen";
}

TEST_F(CombatMain, ItsOwnEndShowsTheSettlementPanelAndAsksOnlyTheControllerItStartedUnder) {
    auto& s = StartFight();
    // One step lands just above zero and the next just below it. The label then reads 0, not a
    // negative number.
    SetLeft(s, 0.01f);
    SetLeft(s, -0.001f);
    EXPECT_EQ(s.mTextLeftTime->Text(), "0");
    const eng::Color white{1, 1, 1, 1};
    // The end also undoes the look of the last seconds: the text is white and its pulse is off.
    EXPECT_EQ(s.mTextLeftTime->GetColor(), white);
    EXPECT_FALSE(s.mTextLeftTime->GetObject().GetComponent<eng::Animator>()->Enabled());
    EXPECT_FALSE(Shown(s.mNegoCombat));
    EXPECT_TRUE(Shown(s.mNegoSettlement));
    EXPECT_TRUE(s.isBattleOver);
    EXPECT_FALSE(s.IsInCombat);
    EXPECT_EQ(PlayedCount("battleResult1SFX"), 1);
    // The controller goes within the 10 s: the request ends with it and makes no new one.
    eng::Destroy(&Combat::Instance().GetObject());
    // Eleven seconds go past the 10 s wait. The instance must still be absent afterwards, because
    // a late request that reached for the singleton could have created a new one.
    StepSeconds(11.0);
    EXPECT_FALSE(Combat::isInstanceAlive());
    EXPECT_EQ(PlayedCount("battleResult1SFX"), 1);
}

TEST_F(CombatMain, WithoutALocalFighterTheCountdownNeverStarts) {
    auto& s = OpenMain(0);
    // The label's text before the fight is whatever the template holds, so it is remembered here
    // and compared instead of being written out.
    const std::string before = s.mTextLeftTime->Text();
    Cb::StartCombat::SendEventMessage();
    EventCenter::Instance().SendEvent<bool>(EventId::ShowCombatUI, true);
    StepSeconds(1.0);
    EXPECT_FALSE(s.IsInCombat);
    EXPECT_EQ(s.mTextLeftTime->Text(), before);
    EXPECT_TRUE(Shown(s.mNegoCombat)) << "the combat group still shows";
    EXPECT_FALSE(Shown(s.mNegoPrepare));
    EXPECT_FALSE(Shown(s.mNegoSettlement));
}

TEST_F(CombatMain, PaintBarsShowTheSharesAndPlaceTheirLabels) {
    auto& s = StartFight();
    auto& paint = PaintManager::Instance();
    // The labels move along x only; this keeps the template's y for the comparison.
    const glm::vec3 like = s.mTextRedProg->GetTransform().LocalPosition();
    // Percentages round to whole numbers, so 0.125 shows 13%. A share above 1 counts as 1
    // throughout, while a negative one keeps its sign in the text (-20%) but leaves the fill empty
    // and the label at its starting place.
    const struct {
        float share;
        const char* text;
        float fill;
    } cases[] = {{0.f, "0%", 0.f},    {0.125f, "13%", 0.125f}, {0.426f, "43%", 0.426f},
                 {0.5f, "50%", 0.5f}, {1.f, "100%", 1.f},      {1.2f, "100%", 1.f},
                 {-0.2f, "-20%", 0.f}};
    for (const auto& c : cases) {
        paint.redRatio = c.share;
        paint.blueRatio = c.share;
        s.UpdateProg();
        const float share = std::min(c.share, 1.f);
        // The label travels 523.5 units outwards from 90, and the other side mirrors it. A share
        // of 0.5 gives 90 + 261.75 = 351.75 on one side and -351.75 on the other; a negative share
        // stays at the start.
        const float xa = share < 0 ? 90.f : 90.f + 523.5f * share;
        const float xb = share < 0 ? -90.f : -90.f - 523.5f * share;
        for (auto* text : {s.mTextRedProg, s.mTextRedProgResult}) {
            EXPECT_EQ(text->Text(), c.text) << c.share;
            EXPECT_FLOAT_EQ(text->GetTransform().LocalPosition().x, xa) << c.share;
            EXPECT_FLOAT_EQ(text->GetTransform().LocalPosition().y, like.y) << c.share;
        }
        for (auto* text : {s.mTextBlueProg, s.mTextBlueProgResult}) {
            EXPECT_EQ(text->Text(), c.text) << c.share;
            EXPECT_FLOAT_EQ(text->GetTransform().LocalPosition().x, xb) << c.share;
        }
        for (auto* fill :
             {s.mImgFillCampA, s.mImgFillCampAResult, s.mImgFillCampB, s.mImgFillCampBResult})
            EXPECT_FLOAT_EQ(fill->FillAmount(), c.fill) << c.share;
    }
    // Refreshed every 0.05 s while the countdown runs, not every frame.
    paint.redRatio = 0.3f;
    // Sets the refresh timer to its full interval, so the single frame below ends before a refresh
    // is due and the text of the last table row remains.
    s.updateProgTime = 0.05f;
    Step();
    EXPECT_EQ(s.mTextRedProg->Text(), "-20%") << "still the last refresh";
    StepSeconds(0.06);
    EXPECT_EQ(s.mTextRedProg->Text(), "30%");
    // The prepare-settlement event hides the revive panel and refreshes at once.
    paint.redRatio = 0.6f;
    s.mNegoReviveCountdown->SetActive(true);
    EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    EXPECT_EQ(s.mTextRedProg->Text(), "60%");
    EXPECT_FALSE(Shown(s.mNegoReviveCountdown));
    // Without a paint manager the bars keep what they show.
    eng::Destroy(&paint.GetObject());
    // Both ways to a refresh are tried, the frame's own and the direct call. The instance check at
    // the end shows that neither brought a new paint manager into being.
    Step();
    s.UpdateProg();
    EXPECT_EQ(s.mTextRedProg->Text(), "60%");
    EXPECT_FALSE(PaintManager::isInstanceAlive());
}

TEST_F(CombatMain, BarsTakeTheColoursOfTheSidesAndASideWithoutItsFirstSeatItsFirstPlayer) {
    auto& room = GameDataMgr::Instance().MRoomData();
    room.LocalPlayerId = 1;
    // Only seats 1 and 5 are taken. The camp can be read from the red channel, a tenth per camp
    // number, so 0.3 below means camp 3 and 0.6 means camp 6.
    room.AddPlayer(1, 1001001, 0, 1, {}, Camp::Camp3, "me");
    room.AddPlayer(5, 1002001, 5, -1, {}, Camp::Camp6, "foe");
    Controller();
    auto& s = Open<UICombatMain>("UICombatMain");
    EXPECT_FLOAT_EQ(s.mImgFillCampA->GetColor().r, 0.3f);
    EXPECT_FLOAT_EQ(s.mImgFillCampAResult->GetColor().r, 0.3f);
    EXPECT_FLOAT_EQ(s.mImgFillCampB->GetColor().r, 0.6f) << "seat 4 empty: seat 5's camp";
    EXPECT_FLOAT_EQ(s.mImgBackgroundB->GetColor().r, 0.6f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(s.mImgBG[static_cast<std::size_t>(i)]->GetColor().r, 0.3f);
    // The result text keeps plain white although the bars around it are tinted.
    const eng::Color white{1, 1, 1, 1};
    EXPECT_EQ(s.mTextRedProgResult->GetColor(), white);
}

// Sends one kill message. The default camps differ, so red 0.3 marks what was coloured for the
// attacker and 0.4 what was coloured for the victim.
void Kill(const std::string& a, const std::string& v, Camp ca = Camp::Camp3,
          Camp cv = Camp::Camp4) {
    Cb::BroadcastKillInfo::SendEventMessage(a, v, ca, cv);
}

TEST_F(CombatMain, TheKillFeedFillsFreeRowsBelowTheBusyOnesAndReusesTheOldest) {
    auto& s = StartFight();
    // This list keeps its order while the rows change places on screen, so rows[0] is the same
    // object throughout and its place has to be read from the sibling index.
    const auto& rows = s.KillItems();
    ASSERT_EQ(rows.size(), 4u);
    for (auto* row : rows)
        EXPECT_FALSE(Shown(row));
    Kill("a1", "v1");
    Kill("a2", "v2");
    // Free rows are taken in list order and placed below the busy ones.
    EXPECT_TRUE(Shown(rows[0]));
    EXPECT_TRUE(Shown(rows[1]));
    EXPECT_EQ(rows[0]->GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(rows[1]->GetTransform().GetSiblingIndex(), 1);
    EXPECT_EQ(rows[0]->AtkerName->Text(), "a1");
    EXPECT_FLOAT_EQ(rows[0]->AtkerBG->GetColor().r, 0.3f);
    EXPECT_FLOAT_EQ(rows[0]->VictmBG->GetColor().r, 0.4f);
    EXPECT_FLOAT_EQ(rows[0]->ImgTq->GetColor().r, 0.3f);
    EXPECT_EQ(rows[0]->VictimName->Text(), "v1");
    Kill("a3", "v3");
    Kill("a4", "v4");
    // All busy: the row placed highest is reused and goes to the bottom.
    Kill("a5", "v5");
    // After four kills the rows stand at places 0 to 3. The fifth takes rows[0] from the top to
    // place 3, which moves rows[1] up to 0 and makes it the next to be reused by the sixth.
    EXPECT_EQ(rows[0]->AtkerName->Text(), "a5");
    EXPECT_EQ(rows[0]->GetTransform().GetSiblingIndex(), 3);
    EXPECT_EQ(rows[1]->GetTransform().GetSiblingIndex(), 0);
    Kill("a6", "v6");
    EXPECT_EQ(rows[1]->AtkerName->Text(), "a6");
    EXPECT_EQ(rows[1]->GetTransform().GetSiblingIndex(), 3);
    // The fight start hides every row and banner; no row is created or destroyed.
    Cb::BroadcastMultipyKill::SendEventMessage(2, Camp::Camp1);
    Cb::StartCombat::SendEventMessage();
    for (auto* row : rows)
        EXPECT_FALSE(Shown(row));
    EXPECT_FALSE(Shown(s.mImgDouble));
    // Still the four children from the opening after six kills and a restart.
    EXPECT_EQ(s.mNegoRealtimeKillList->GetTransform().ChildCount(), 4);
}

TEST_F(CombatMain, ARowHidesThreeShownSecondsAfterItsLastFill) {
    auto& s = StartFight();
    auto* row = s.KillItems()[0];
    Kill("a", "v");
    // The row is 2 s old when it is refilled. At 4 s it is still shown, being 2 s from the refill,
    // and at 5.1 s it is gone.
    StepSeconds(2.0);
    row->SetDate("a", "v", Camp::Camp1, Camp::Camp2);  // a refill while showing restarts the 3 s
    StepSeconds(2.0);
    EXPECT_TRUE(Shown(row));
    StepSeconds(1.1);
    EXPECT_FALSE(Shown(row));
    EXPECT_EQ(row->GetTransform().GetSiblingIndex(), 3) << "a hidden row is the last sibling";
    // A forced hide cancels the pending one: a later fill is not cut short by it.
    row->SetDate("a", "v", Camp::Camp1, Camp::Camp2);
    // The fill just above would hide the row 3 s later. The next one comes after 1 s and is
    // checked 2.5 s on, which is 3.5 s after the cancelled fill, so a surviving timer would
    // already have hidden the row.
    row->ForceHide();
    EXPECT_FALSE(row->HidePending());
    StepSeconds(1.0);
    row->SetDate("b", "w", Camp::Camp1, Camp::Camp2);
    StepSeconds(2.5);
    EXPECT_TRUE(Shown(row));
}

TEST_F(CombatMain, MultiKillBannersShowByCountAndHideAfterTwoAndAHalfSeconds) {
    auto& s = StartFight();
    const struct {
        int count;
        bool dbl, triple;
    } cases[] = {{2, true, false}, {3, false, true}, {4, false, false}};
    // The cases share one screen and no time passes between them, so a count of 3 must itself hide
    // the banner left by 2, and 4 must hide the one left by 3.
    for (const auto& c : cases) {
        // A faded, tinted colour is set first: the banner must come back with alpha 1 and its red,
        // green and blue unchanged.
        s.mImgDouble->SetColor({0.5f, 0.4f, 0.3f, 0.f});
        Cb::BroadcastMultipyKill::SendEventMessage(c.count, Camp::Camp1);
        EXPECT_EQ(Shown(s.mImgDouble), c.dbl) << c.count;
        EXPECT_EQ(Shown(s.mImgTriple), c.triple) << c.count;
        if (c.dbl) {
            const eng::Color kept{0.5f, 0.4f, 0.3f, 1.f};
            EXPECT_EQ(s.mImgDouble->GetColor(), kept);
        }
    }
    Cb::BroadcastMultipyKill::SendEventMessage(2, Camp::Camp1);
    // Checked on both sides of the 2.5 s limit, at 2.4 s and 2.6 s.
    StepSeconds(2.4);
    EXPECT_TRUE(Shown(s.mImgDouble));
    StepSeconds(0.2);
    EXPECT_FALSE(Shown(s.mImgDouble));
}

TEST_F(CombatMain, FeedBannerAndCountdownTimersStandStillWhileThePauseHidesTheScreen) {
    auto& s = StartFight();
    auto* row = s.KillItems()[0];
    Kill("a", "v");
    // The row starts half a second before the banner. At the pause it has used 1 s of its 3 s and
    // the banner 0.5 s of its 2.5 s, so both have 2 s left and end together after the resume.
    StepSeconds(0.5);
    Cb::BroadcastMultipyKill::SendEventMessage(2, Camp::Camp1);
    StepSeconds(0.5);
    const float left = s.leftCombatTime;
    const std::string label = s.mTextLeftTime->Text();
    s.onBtnPauseClicked();
    EXPECT_FALSE(s.Visible());
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "UICombatSettings");
    // A kill reported while hidden: no error, and its row counts from the show.
    const int errors = CountLogs(eng::LogType::Error, "");
    Kill("late", "v");
    // Twenty hidden seconds would outlast both timers if they kept running.
    StepSeconds(20.0);
    EXPECT_EQ(CountLogs(eng::LogType::Error, ""), errors);
    EXPECT_FLOAT_EQ(s.leftCombatTime, left);
    Marrowfen::Quillory::UIEventDefine::ChangeUIVisible::SendEventMessage(
        engine().Types().Of<UICombatMain>(), true);
    EXPECT_TRUE(s.Visible());
    EXPECT_EQ(s.mTextLeftTime->Text(), label);
    // At 1.9 s after the show both are still up, and 0.2 s later both are gone. The late row has
    // then been visible for 2.1 s and needs the further second to pass its own 3 s.
    StepSeconds(1.9);
    EXPECT_TRUE(Shown(row));
    EXPECT_TRUE(Shown(s.mImgDouble));
    StepSeconds(0.2);
    EXPECT_FALSE(Shown(row)) << "1 s before the pause + 2 s after";
    EXPECT_FALSE(Shown(s.mImgDouble));
    EXPECT_TRUE(Shown(s.KillItems()[1])) << "the late row: 3 s of shown time";
    StepSeconds(1.0);
    EXPECT_FALSE(Shown(s.KillItems()[1]));
}

TEST_F(CombatMain, ReviveWaitTurnsSkillAndDiveOffAndItsEndBringsThemBack) {
    auto& s = StartFight();
    StepSeconds(0.5);
    auto& c = s.Controls();
    auto* anim = s.CombatAnim();
    ASSERT_NE(anim, nullptr);
    // A skill cooldown and a dive cooldown are put in progress, so the checks below show that the
    // revive wait clears them instead of finding them idle.
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 4.f);
    s.onDiveOver();
    // The wait is accepted only if the countdown has enough left for it; 60 s leaves ample room
    // for 5 s.
    s.leftCombatTime = 60.f;
    Cb::WaitForRevive::SendEventMessage(5.f);
    EXPECT_TRUE(Shown(s.mNegoReviveCountdown));
    EXPECT_FALSE(c.IsCd);
    EXPECT_FLOAT_EQ(c.curCd, 0.f);
    EXPECT_FALSE(c.skillButton->Enabled());
    EXPECT_FALSE(c.diveButton->Enabled());
    EXPECT_FALSE(Shown(c.ImgDiveCD));
    EXPECT_FALSE(Shown(s.Frame().NegoScreenEft));
    EXPECT_EQ(anim->GetInteger("State"), 0);
    // The panel is checked at 4.9 s and 5.1 s of the 5 s wait. The animator's State goes from 0
    // back to 1 when it ends.
    StepSeconds(4.9);
    EXPECT_TRUE(Shown(s.mNegoReviveCountdown));
    StepSeconds(0.2);
    EXPECT_FALSE(Shown(s.mNegoReviveCountdown));
    EXPECT_EQ(anim->GetInteger("State"), 1);
    EXPECT_TRUE(c.diveButton->Enabled());
    // With less countdown left than the wait nothing changes here.
    s.leftCombatTime = 3.f;
    Cb::WaitForRevive::SendEventMessage(5.f);
    EXPECT_FALSE(Shown(s.mNegoReviveCountdown));
    EXPECT_TRUE(c.diveButton->Enabled());
    // Nor with the settlement panel shown.
    s.leftCombatTime = 60.f;
    s.mNegoSettlement->SetActive(true);
    Cb::WaitForRevive::SendEventMessage(5.f);
    EXPECT_FALSE(Shown(s.mNegoReviveCountdown));
    // The panel is put away again, since the next wait would otherwise be ignored like the last.
    s.mNegoSettlement->SetActive(false);
    // A resume during the revive enables the dive at once; the countdown ends normally.
    Cb::WaitForRevive::SendEventMessage(5.f);
    EXPECT_FALSE(c.diveButton->Enabled());
    // The screen was not hidden before this message, so it tests the resume handling alone: the
    // dive comes back early and the revive panel carries on.
    Marrowfen::Quillory::UIEventDefine::ChangeUIVisible::SendEventMessage(
        engine().Types().Of<UICombatMain>(), true);
    EXPECT_TRUE(c.diveButton->Enabled());
    EXPECT_TRUE(Shown(s.mNegoReviveCountdown));
    StepSeconds(5.1);
    EXPECT_FALSE(Shown(s.mNegoReviveCountdown));
}

TEST_F(CombatMain, ForbiddenOperationTogglesTheThreeControls) {
    auto& s = StartFight();
    auto& c = s.Controls();
    // Two full rounds, so a control that recovers only the first time would fail. The stick
    // follows the flag too, although this role casts with the button.
    for (bool forbid : {true, false, true, false}) {
        EventCenter::Instance().SendEvent<bool>(EventId::ForbidCombatOperation, forbid);
        EXPECT_EQ(c.skillButton->Enabled(), !forbid);
        EXPECT_EQ(c.diveButton->Enabled(), !forbid);
        EXPECT_EQ(c.skillStick->Enabled(), !forbid);
    }
}

TEST_F(CombatMain, ADiveHeldWhenForbiddenStaysReleasedAfterTheReenableUntilANewPress) {
    auto& s = StartFight();
    auto* dive = s.Controls().diveButton;
    eng::ui::PointerEventData finger;
    // The same pointer id is used for both presses, so what counts as a new press is the second
    // pointer-down call, not a different finger.
    finger.pointerId = 3;
    dive->OnPointerDown(finger);
    EXPECT_TRUE(dive->IsHeld());
    EventCenter::Instance().SendEvent<bool>(EventId::ForbidCombatOperation, true);
    EXPECT_FALSE(dive->IsHeld());
    EventCenter::Instance().SendEvent<bool>(EventId::ForbidCombatOperation, false);
    EXPECT_FALSE(dive->IsHeld()) << "the finger still down is no new press";
    dive->OnPointerDown(finger);
    EXPECT_TRUE(dive->IsHeld());
}

TEST_F(CombatMain, SkillControlAndCooldownsFollowTheRoleAndTheTuning) {
    for (int role : {1001, 1003}) {
        auto& s = StartFight(role);
        auto& c = s.Controls();
        // Role 1003 casts with the stick and 1001 with the button, so this flag selects which
        // mask, progress image and control are checked below.
        const bool joy = role == 1003;
        EXPECT_EQ(c.hasSkillJoy, joy) << role;
        EXPECT_EQ(Shown(c.BtnSkill), !joy) << role;
        EXPECT_EQ(Shown(c.NegoRole03Skill), joy) << role;
        EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 4.f);
        EXPECT_TRUE(Shown(joy ? c.NegoRole03SkillJoyCdMask : c.ImgSkillCdMask)) << role;
        if (joy) {
            EXPECT_FALSE(c.skillStick->Enabled());
        }
        StepSeconds(2.0);
        auto* prog = joy ? c.ImgRole03SkillCdProg : c.ImgSkllCdProg;
        EXPECT_NEAR(prog->FillAmount(), 0.5f, 0.02f) << role;
        StepSeconds(2.1);
        EXPECT_FALSE(c.IsCd) << role;
        EXPECT_FALSE(Shown(joy ? c.NegoRole03SkillJoyCdMask : c.ImgSkillCdMask)) << role;
        EXPECT_TRUE(joy ? c.skillStick->Enabled() : c.skillButton->Enabled()) << role;
        // The next round builds everything again. The screen goes first, then the controller with
        // a frame to finish its removal, and last the room data, so that SeatSplash starts from an
        // empty roster.
        DestroyNow(s);
        eng::Destroy(&Combat::Instance().GetObject());
        Step();
        GameDataMgr::Instance().MRoomData().ResetData();
    }
}

TEST_F(CombatMain, ADiveCooldownOfZeroOrLessLastsTwoSeconds) {
    // Set before the fight starts, so the screen has the zero when the dive ends and must replace
    // it with 2 s.
    Config().DiveCdTime = 0.f;
    auto& s = StartFight();
    auto& c = s.Controls();
    Marrowfen::Quillory::UIEventDefine::OnDiveOver::SendEventMessage();
    EXPECT_FALSE(c.diveButton->Enabled());
    EXPECT_TRUE(Shown(c.ImgDiveCD));
    EXPECT_FLOAT_EQ(s.maxDiveCd, 2.f);
    // Half of the substituted 2 s gives a fill of 0.5, and 2.05 s in total is past the end.
    StepSeconds(1.0);
    EXPECT_NEAR(c.ImgDiveCD->FillAmount(), 0.5f, 0.02f);
    StepSeconds(1.05);
    EXPECT_TRUE(c.diveButton->Enabled());
    EXPECT_FALSE(Shown(c.ImgDiveCD));
    // Without an input wrapper the pressed look stays hidden.
    EXPECT_FALSE(Shown(c.ImgDive));
}

TEST_F(CombatMain, TheScreenFrameIsColouredOnceThenShownByTheFlag) {
    auto& s = StartFight();
    const auto& f = s.Frame();
    ASSERT_NE(f.mBorderController, nullptr);
    EXPECT_FALSE(Shown(f.NegoScreenEft));
    Cb::ShowScreenFrameEft::SendEventMessage(true);
    EXPECT_TRUE(Shown(f.NegoScreenEft));
    // The alpha of 0.6 belongs to the colouring; the flag only switches the object.
    EXPECT_FLOAT_EQ(f.RawImgScreenFrame->GetColor().a, 0.6f);
    Cb::ShowScreenFrameEft::SendEventMessage(false);
    EXPECT_FALSE(Shown(f.NegoScreenEft));
}

TEST_F(CombatMain, OpenChoosesTheSticksAndLeavesNoListenerOnClose) {
    auto& s = OpenMain();
    const auto& c = s.Controls();
    EXPECT_TRUE(Shown(c.NegoMoveJoyRoot)) << "a phone shows the floating sticks";
    EXPECT_FALSE(Shown(c.NegoPCMove));
    EXPECT_TRUE(Shown(s.mNegoPrepare));
    EXPECT_FALSE(Shown(s.mNegoCombat));
    EXPECT_TRUE(s.HasEventCenterListeners());
    s.CloseUI(eng::AnyRef::Empty());
    EXPECT_FALSE(s.HasEventCenterListeners());
    // A destroy without a close removes them too.
    auto& again = Open<UICombatMain>("UICombatMain");
    EXPECT_TRUE(again.HasEventCenterListeners());
    DestroyNow(again);
    // Sent with no screen left; a listener that survived the destroy would be called here.
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 1.f);
}

}  // namespace
}  // namespace match_screen_test
