/*
 * Opens the brawl combat screen and drives it with event messages, then reads its labels, colours,
 * shown objects and skill stick. The order in each test matters: seats first where a roster is
 * wanted, then the controller, then the screen, because opening already shows the player count and
 * the local camp's colour. The listener set up in the constructor gathers the camera-mode messages
 * in arrival order, so a test can compare the whole history or clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../CombatScreenFixture.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/UI/UICombatBrawl/UICombatBrawl.h"
#include "SDK/Event/EventCenter.h"
#include "engine/input/screen_controls.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace match_screen_test {
namespace {

using GameBase::EventCenter;
using Hotfix::UI::UICombatBrawl;
using Marrowfen::Quillory::EventId;
namespace Cb = Marrowfen::Quillory::CombatEventDefine;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class CombatBrawl : public CombatScreenTest {
protected:
    CombatBrawl() {
        Listen<Ev::ChangeUICanvasToScreenSpaceCameraMode>(
            [this](const auto& m) { cameraModes.push_back(m.MIsCamera); });
    }
    void SeatBrawl() {
        // Each seat gets the camp of its own number, so the eight fighters are eight sides, and
        // seat 1 is the local player.
        auto& room = GameDataMgr::Instance().MRoomData();
        room.LocalPlayerId = 1;
        for (int seat = 1; seat <= 8; ++seat)
            room.AddPlayer(seat, 1003001, seat == 1 ? 0 : seat, 1, {}, static_cast<Camp>(seat),
                           "p" + std::to_string(seat));
        room.MaxPlayerNum = 8;
    }
    std::vector<bool> cameraModes;
};

TEST_F(CombatBrawl, CountsTheFightersStandingAndSetsUpAtTheFightStart) {
    SeatBrawl();
    Controller(1003, Camp::Camp1);
    auto& s = Open<UICombatBrawl>("UICombatBrawl");
    EXPECT_EQ(s.mTextPlayersLeftNum->Text(), "8");
    EXPECT_EQ(cameraModes, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(s.mImgBG[0]->GetColor().r, 0.1f) << "camp 1's colour";
    Cb::UpdateLeftPlayerNum::SendEventMessage(7);
    Cb::UpdateLeftPlayerNum::SendEventMessage(6);
    EXPECT_EQ(s.mTextPlayersLeftNum->Text(), "6");
    Cb::StartCombat::SendEventMessage();
    // Opening sent true and the fight start added false; a repeated or missing message would
    // change the list's length.
    EXPECT_EQ(cameraModes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Shown(s.mNegoPrepare));
    EXPECT_TRUE(Shown(s.mNegoCombat));
    EXPECT_TRUE(s.Controls().hasSkillJoy) << "a release-cast role gets the skill stick";
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 2.f);
    EXPECT_FALSE(s.Controls().skillStick->Enabled());
    // The cooldown lasts 2 s, so 2.1 s of frames ends just past it.
    StepSeconds(2.1);
    EXPECT_TRUE(s.Controls().skillStick->Enabled());
    // The no-action messages change nothing and log nothing.
    const int errors = CountLogs(eng::LogType::Error, "");
    Cb::BroadcastKillInfo::SendEventMessage("a", "b", Camp::Camp1, Camp::Camp2);
    Cb::BroadcastMultipyKill::SendEventMessage(2, Camp::Camp1);
    Cb::WaitForSettlement::SendEventMessage();
    EXPECT_EQ(CountLogs(eng::LogType::Error, ""), errors);
}

TEST_F(CombatBrawl, PauseHidesItAndResumeOnlyShowsItAgain) {
    SeatBrawl();
    Controller(1001, Camp::Camp1);
    auto& s = Open<UICombatBrawl>("UICombatBrawl");
    Cb::StartCombat::SendEventMessage();
    s.onBtnPauseClicked();
    EXPECT_FALSE(s.Visible());
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "UICombatSettings");
    // The fight start has already filled the list, so it is emptied here; otherwise the check
    // after the resume could not show that nothing new was sent.
    cameraModes.clear();
    Ev::ChangeUIVisible::SendEventMessage(engine().Types().Of<UICombatBrawl>(), true);
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(cameraModes.empty()) << "no fight-start display again";
    s.CloseUI(eng::AnyRef::Empty());
    EXPECT_FALSE(s.HasEventCenterListener());
}

TEST_F(CombatBrawl, WithoutARosterSeatItTintsInCampZero) {
    // No player is seated here, so the lookup of the local camp finds nothing and the tint has red
    // 0, where camp 1 would give 0.1.
    Controller(0);
    auto& s = Open<UICombatBrawl>("UICombatBrawl");
    EXPECT_FLOAT_EQ(s.mImgBG[0]->GetColor().r, 0.f);
    EXPECT_EQ(s.GetLocalPlayerRoleId(), 0);
    Cb::StartCombat::SendEventMessage();
    EXPECT_TRUE(Shown(s.Controls().BtnSkill)) << "no fighter: the template's state";
}

}  // namespace
}  // namespace match_screen_test
