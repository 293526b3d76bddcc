/*
 * Opens the arena combat screen over the fixture's room and fighter, sends it combat events and
 * checks which controls are shown and usable. The fight start shows the control group, while the
 * skill control is set up separately, on a frame that finds a local fighter. Role 1001 uses a
 * skill button and role 1003 a skill stick, each with its own cooldown mask. Tests send an event,
 * step frames where the screen works per frame, and then read the screen's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../CombatScreenFixture.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/UI/UICombatArena/UICombatArena.h"
#include "Hotfix/UI/UICombatBrawl/UICombatBrawl.h"
#include "SDK/Event/EventCenter.h"
#include "engine/input/screen_controls.h"
#include "engine/ui/controls.h"
#include "engine/ui/driver.h"
#include "engine/ui/graphic.h"

namespace match_screen_test {
namespace {

using GameBase::EventCenter;
using Hotfix::UI::UICombatArena;
using Marrowfen::Quillory::EventId;
namespace Cb = Marrowfen::Quillory::CombatEventDefine;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class CombatArena : public CombatScreenTest {
protected:
    // Counts canvas-mode messages and records both flags of each tip, so tests can check how a tip
    // is sent as well as its text.
    CombatArena() {
        files.push_back("Bundles/UI/Prefabs/UICombatArena.template.json");
        Listen<Ev::ChangeUICanvasToScreenSpaceCameraMode>([this](const auto&) { ++cameraModes; });
        engine().Bus().Add<Ev::ShowTipMsg>(eng::Delegate<void(const Ev::ShowTipMsg&)>(
            &tipFlags, "tipFlags", [this](const Ev::ShowTipMsg& m) {
                tipFlags.push_back({m.IsAudio, m.IsTwo});
            }));
    }
    // The room and the fighter are set up before the screen opens, so it finds a local fighter
    // from its first frame. The role decides between button and stick.
    UICombatArena& OpenArena(int role = 1001) {
        SeatSplash();
        Controller(role);
        return Open<UICombatArena>("UICombatArena");
    }
    static constexpr const char* kMask =
        "UIMainCanvas/UICombatArena/NegoCombat/BtnSkill/ImgSkillCdMask";

    int cameraModes = 0;
    std::vector<std::pair<bool, bool>> tipFlags;
};

TEST_F(CombatArena, OpensWithTheSticksOnlyAndShowsTheControlsAtTheFightStart) {
    auto& s = OpenArena();
    const auto& c = s.Controls();
    EXPECT_EQ(cameraModes, 0) << "no canvas-mode message";
    EXPECT_TRUE(Shown(c.NegoMoveJoyRoot)) << "a phone shows the floating sticks";
    EXPECT_FALSE(Shown(c.NegoPCMove));
    EXPECT_FALSE(Shown(s.mNegoCombat));
    EXPECT_FALSE(Shown(s.Frame().NegoScreenEft));
    Cb::StartCombat::SendEventMessage();
    EXPECT_TRUE(Shown(s.mNegoCombat));
    EXPECT_TRUE(Shown(c.BtnSkill));
    EXPECT_FALSE(Shown(c.NegoRole03Skill));
    Cb::ShowScreenFrameEft::SendEventMessage(true);
    EXPECT_TRUE(Shown(s.Frame().NegoScreenEft));
    EXPECT_FLOAT_EQ(s.Frame().RawImgScreenFrame->GetColor().a, 0.6f);
}

TEST_F(CombatArena, OpenedAfterTheFightStartedItShowsTheControlsAtOnce) {
    SeatSplash();
    // The fight is already running before the screen opens, so the controls must appear without a
    // StartCombat event.
    Controller(1003).CurState = Marrowfen::Quillory::CombatSubState::Fighting;
    auto& s = Open<UICombatArena>("UICombatArena");
    EXPECT_TRUE(Shown(s.mNegoCombat));
    EXPECT_TRUE(Shown(s.Controls().NegoRole03Skill));
}

TEST_F(CombatArena, TappingTheCooldownMaskShowsTheCooldownTip) {
    auto& s = OpenArena();
    ASSERT_NE(s.mImgSkillCdMaskButton, nullptr);
    // The mask lies inside the control group, so both the fight start and a running cooldown are
    // needed before it can be tapped.
    Cb::StartCombat::SendEventMessage();
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 3.f);
    Step();
    canvas->AddComponent<eng::ui::CanvasHitTester>();
    eng::ui::Driver driver(engine());
    ASSERT_TRUE(driver.Shown(kMask));
    driver.Click(kMask);
    ASSERT_EQ(tips, std::vector<std::string>{"Cd中..."});
    EXPECT_EQ(tipFlags.back(), std::make_pair(false, true));
}

// Runs the same cooldown for the button and the stick, then checks that a death does not lock the
// control.
TEST_F(CombatArena, TheSkillControlIsUsableTheFrameItsCooldownEndsAndThroughDeath) {
    for (int role : {1001, 1003}) {
        SCOPED_TRACE(role);
        auto& s = OpenArena(role);
        const auto& c = s.Controls();
        const bool joy = role == 1003;
        Step();
        EXPECT_TRUE(s.hasInitSkillBtns) << "set up on the first frame with a fighter";
        EXPECT_EQ(Shown(c.NegoRole03Skill), joy);
        EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 2.f);
        EXPECT_FALSE(c.IsCd) << "the arena keeps no cooldown flag";
        EXPECT_TRUE(Shown(joy ? c.NegoRole03SkillJoyCdMask : c.ImgSkillCdMask));
        // The cooldown disables the stick only for the role that uses it; for role 1001 the stick
        // stays enabled.
        EXPECT_EQ(c.skillStick->Enabled(), !joy);
        StepSeconds(1.0);
        // One second of a two-second cooldown leaves half the fill, with a small tolerance for
        // frame steps.
        EXPECT_NEAR((joy ? c.ImgRole03SkillCdProg : c.ImgSkllCdProg)->FillAmount(), 0.5f, 0.02f);
        // Frame by frame to the end: usable in the very frame curCd reaches zero.
        while (s.Controls().curCd > 0.f) {
            // Checked before each step, so the mask must hold through the last frame with time
            // left and be gone once the loop ends.
            EXPECT_TRUE(Shown(joy ? c.NegoRole03SkillJoyCdMask : c.ImgSkillCdMask));
            Step();
        }
        EXPECT_FALSE(Shown(joy ? c.NegoRole03SkillJoyCdMask : c.ImgSkillCdMask));
        EXPECT_TRUE(joy ? c.skillStick->Enabled() : c.skillButton->Enabled());
        // No revive handling: a death leaves the control usable, and any frame without a
        // cooldown makes it usable again.
        Cb::WaitForRevive::SendEventMessage(5.f);
        // Switched off by hand, so the check after the next frame passes only if the screen itself
        // switches it on again.
        if (joy)
            c.skillStick->SetEnabled(false);
        else
            c.skillButton->SetEnabled(false);
        Step();
        EXPECT_TRUE(joy ? c.skillStick->Enabled() : c.skillButton->Enabled());
        // The second role needs a new screen, fighter and room, so the first role's are cleared
        // away before the loop repeats.
        DestroyNow(s);
        eng::Destroy(&Combat::Instance().GetObject());
        Step();
        GameDataMgr::Instance().MRoomData().ResetData();
    }
}

// The frame step retries until a fighter exists: three frames without one leave the setup undone,
// and one frame after role 1003 appears completes it. The fight start shows the group but does not
// do that setup itself.
TEST_F(CombatArena, WithoutALocalFighterTheFrameStepWaitsAndTheFightStartOnlyShowsTheControls) {
    Controller(0);
    auto& s = Open<UICombatArena>("UICombatArena");
    Step(3);
    EXPECT_FALSE(s.hasInitSkillBtns);
    Cb::StartCombat::SendEventMessage();
    EXPECT_TRUE(Shown(s.mNegoCombat));
    EXPECT_TRUE(Shown(s.Controls().BtnSkill)) << "the template's state";
    Controller(1003);
    Step();
    EXPECT_TRUE(s.hasInitSkillBtns);
    EXPECT_TRUE(Shown(s.Controls().NegoRole03Skill));
}

TEST_F(CombatArena, PauseHidesItResumeShowsItAndTheCloseShrinksTheRoleAvatar) {
    auto& s = OpenArena();
    Cb::StartCombat::SendEventMessage();
    s.onBtnPauseClicked();
    EXPECT_FALSE(s.Visible());
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "UICombatSettings");
    // The message names a screen type, and the arena reacts only to its own; resuming another
    // screen must leave it hidden.
    Ev::ChangeUIVisible::SendEventMessage(engine().Types().Of<Hotfix::UI::UICombatBrawl>(), true);
    EXPECT_FALSE(s.Visible()) << "another screen's message";
    Ev::ChangeUIVisible::SendEventMessage(engine().Types().Of<UICombatArena>(), true);
    EXPECT_TRUE(s.Visible());
    s.CloseUI(eng::AnyRef::Empty());
    // Closing sends a single avatar scale of 0 by 0.
    EXPECT_EQ(avatarScales, (std::vector<std::pair<float, float>>{{0.f, 0.f}}));
    EXPECT_FALSE(s.HasEventCenterListener());
    // Sent once the listeners are gone. No check follows; the event only has to pass without
    // reaching the closed screen.
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 1.f);
}

}  // namespace
}  // namespace match_screen_test
