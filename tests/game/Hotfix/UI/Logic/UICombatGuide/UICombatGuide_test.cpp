/*
 * Checks the guide screen that reveals combat controls and hints one step at a time. A shared map
 * names the twelve objects the steps switch, and helpers reduce their active flags to a set of
 * names, so one assertion compares the whole screen. The step table calls ApplyGuideStep directly
 * with its editor flag, while the other tests send TriggerGuide messages through the event as a
 * match would. The remaining tests cover the skill click, the cooldown mask and the removal of
 * listeners.
 */
#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "engine/input/screen_controls.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "tests/game/Hotfix/UI/Logic/MatchScreenFixture.h"

namespace {

using GameBase::EventCenter;
using Hotfix::UI::UICombatGuide;
using Marrowfen::Quillory::EventId;
using Marrowfen::Quillory::GuideState;
namespace CE = Marrowfen::Quillory::CombatEventDefine;
using Names = std::set<std::string>;

class UICombatGuideTest : public match_screen_test::MatchScreenTest {
protected:
    UICombatGuideTest() {
        files = {"Bundles/UI/Prefabs/UICombatGuide.template.json"};
        // A click on the skill button is observed through this message alone, so the tests count
        // arrivals instead of looking for a change on the screen.
        Listen<CE::OnRoleCastSkillSuccess>([this](const auto&) { ++casts; });
    }

    // Every object the guide steps show or hide, by name.
    static std::map<std::string, eng::GameObject*> Revealed(UICombatGuide& s) {
        // Buttons and images are components, so the entry takes the object that owns them, while
        // the roots are objects already. The component members are dereferenced here, so the
        // screen must be open and bound before this is called. An object missing from this map
        // goes unnoticed by the tests that compare name sets.
        return {{"NegoMoveJoyRoot", s.mNegoMoveJoyRoot},
                {"NegoPCMove", s.mNegoPCMove},
                {"NegoShotJoyRoot", s.mNegoShotJoyRoot},
                {"NegoPCShot", s.mNegoPCShot},
                {"BtnDive", &s.mBtnDive->GetObject()},
                {"BtnSkill", &s.mBtnSkill->GetObject()},
                {"ImgMoveGuide", &s.mImgMoveGuide->GetObject()},
                {"ImgMoveGuide2", &s.mImgMoveGuide2->GetObject()},
                {"ImgShotGuide", &s.mImgShotGuide->GetObject()},
                {"ImgShotGuide2", &s.mImgShotGuide2->GetObject()},
                {"ImgDiveGuide", &s.mImgDiveGuide->GetObject()},
                {"ImgSkillGuide", &s.mImgSkillGuide->GetObject()}};
    }
    static Names ShownNames(UICombatGuide& s) {
        Names shown;
        for (const auto& [name, object] : Revealed(s))
            if (object->ActiveSelf())
                shown.insert(name);
        return shown;
    }
    static void SetAll(UICombatGuide& s, bool shown) {
        for (const auto& [name, object] : Revealed(s))
            object->SetActive(shown);
    }

    int casts = 0;
};

// The skill button ends the director's skill step, whatever the skill's cooldown.
TEST_F(UICombatGuideTest, TheSkillButtonsClickSaysTheSkillWasUsedUntilTheScreenIsDestroyed) {
    UICombatGuide& screen = Open<UICombatGuide>("UICombatGuide");
    ASSERT_NE(screen.mBtnSkill, nullptr);
    ASSERT_NE(screen.mBtnDive, nullptr);
    eng::ui::Button& skill = *screen.mBtnSkill;
    // Both buttons start hidden, so their steps are sent before either is clicked. The 5 s
    // cooldown that follows is still running at the click, since no frame is stepped in between.
    CE::TriggerGuide::SendEventMessage(GuideState::Dive, true);
    CE::TriggerGuide::SendEventMessage(GuideState::Skill, true);
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 5.f);
    skill.Click();
    EXPECT_EQ(casts, 1) << "a click during the cooldown still counts";
    screen.mBtnDive->Click();
    EXPECT_EQ(casts, 1) << "the dive button acts through its on-screen control only";
    // The screen gone, its button and the cooldown event no longer reach it.
    eng::Destroy(screen);
    Step();
    skill.Click();
    EXPECT_EQ(casts, 1);
    // Nothing is asserted after this: the send only has to return with the screen gone.
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 1.f);
}

TEST_F(UICombatGuideTest, StartsWithEveryControlAndHintHiddenAndTheFrameOff) {
    UICombatGuide& s = Open<UICombatGuide>("UICombatGuide");
    EXPECT_EQ(ShownNames(s), Names{});
    EXPECT_FALSE(s.Controls().NegoRole03Skill->ActiveSelf());
    EXPECT_TRUE(s.mNegoCombat->ActiveSelf());
    EXPECT_FALSE(s.Frame().NegoScreenEft->ActiveSelf());
    ASSERT_NE(s.Frame().mBorderController, nullptr);
    // The frame starts hidden, so seeing it active afterwards proves that the screen was listening
    // from its opening.
    CE::ShowScreenFrameEft::SendEventMessage(true);
    EXPECT_TRUE(s.Frame().NegoScreenEft->ActiveSelf());
    EXPECT_TRUE(s.HasEventCenterListener());
    s.CloseUI(eng::AnyRef::Empty());
    EXPECT_FALSE(s.HasEventCenterListener());
}

// One row of the step table: what it shows, what it hides, and the hint set by the flag.
struct StepCase {
    GuideState state;
    bool editor;
    // Objects the step must switch on; the next set holds those it must switch off. An object in
    // neither set has to keep the state it had.
    Names shows;
    Names hides;
    // This hint is shown when the step starts and hidden when the flag is false. It is empty for a
    // row where the flag makes no difference.
    std::string byFlag;
};

// The second half of the parameter is the start flag, so a row is tested with both values without
// being written twice.
class GuideStepTable : public UICombatGuideTest,
                       public ::testing::WithParamInterface<std::tuple<StepCase, bool>> {};

TEST_P(GuideStepTable, ShowsAndHidesWhatItsRowSays) {
    const auto& [c, isStart] = GetParam();
    UICombatGuide& s = Open<UICombatGuide>("UICombatGuide");
    Names wantShown = c.shows;
    Names wantHidden = c.hides;
    // The flag decides which expectation the hint joins. For Move on a device, true expects
    // NegoMoveJoyRoot and ImgMoveGuide2 shown; false expects only NegoMoveJoyRoot shown, and
    // ImgMoveGuide2 hidden beside NegoPCMove.
    if (!c.byFlag.empty())
        (isStart ? wantShown : wantHidden).insert(c.byFlag);

    // From everything hidden, only the objects a step shows can be seen to change; a wrong extra
    // hide would go unnoticed in this half.
    SetAll(s, false);
    s.ApplyGuideStep(c.state, isStart, c.editor);
    EXPECT_EQ(ShownNames(s), wantShown) << "from everything hidden";

    // The same step from everything shown reveals what it hides. Together the two halves separate
    // an object that is set from one that is left alone.
    SetAll(s, true);
    s.ApplyGuideStep(c.state, isStart, c.editor);
    Names hidden;
    for (const auto& [name, object] : Revealed(s))
        if (!object->ActiveSelf())
            hidden.insert(name);
    EXPECT_EQ(hidden, wantHidden) << "from everything shown";
}

// The second column picks the editor variant, and the pairs are not mirror images: Shot in the
// editor also hides NegoShotJoyRoot, but on a device it does not touch NegoPCShot. The last three
// rows, None and the values 8 and 9, must change nothing with either flag.
const StepCase kSteps[] = {
    {GuideState::Move, false, {"NegoMoveJoyRoot"}, {"NegoPCMove"}, "ImgMoveGuide2"},
    {GuideState::Move, true, {"NegoPCMove"}, {"NegoMoveJoyRoot"}, "ImgMoveGuide"},
    {GuideState::Shot, false, {"NegoShotJoyRoot"}, {"ImgMoveGuide2"}, "ImgShotGuide2"},
    {GuideState::Shot, true, {"NegoPCShot"}, {"ImgMoveGuide", "NegoShotJoyRoot"}, "ImgShotGuide"},
    {GuideState::ShotFinish, false, {}, {"ImgShotGuide", "ImgShotGuide2"}, ""},
    {GuideState::ShotFinish, true, {}, {"ImgShotGuide", "ImgShotGuide2"}, ""},
    {GuideState::Dive, false, {"BtnDive"}, {"ImgShotGuide", "ImgShotGuide2"}, "ImgDiveGuide"},
    {GuideState::Dive, true, {"BtnDive"}, {"ImgShotGuide", "ImgShotGuide2"}, "ImgDiveGuide"},
    {GuideState::DiveFinish, false, {}, {"ImgDiveGuide"}, ""},
    {GuideState::DiveFinish, true, {}, {"ImgDiveGuide"}, ""},
    {GuideState::Skill, false, {"BtnSkill"}, {"ImgDiveGuide"}, "ImgSkillGuide"},
    {GuideState::Skill, true, {"BtnSkill"}, {"ImgDiveGuide"}, "ImgSkillGuide"},
    {GuideState::SkillFinish, false, {}, {"ImgSkillGuide"}, ""},
    {GuideState::SkillFinish, true, {}, {"ImgSkillGuide"}, ""},
    {GuideState::None, false, {}, {}, ""},
    {static_cast<GuideState>(8), true, {}, {}, ""},
    {static_cast<GuideState>(9), false, {}, {}, ""},
};

// Seventeen rows times two flag values give 34 cases.
INSTANTIATE_TEST_SUITE_P(DeviceAndEditor, GuideStepTable,
                         ::testing::Combine(::testing::ValuesIn(kSteps), ::testing::Bool()));

// The director's messages in its order reveal the controls one by one, each with its hint.
TEST_F(UICombatGuideTest, TheDirectorsSequenceEndsWithEveryControlShownAndNoHint) {
    UICombatGuide& s = Open<UICombatGuide>("UICombatGuide");
    using G = GuideState;
    // The messages of a stage are sent back to back and the screen is compared once, after the
    // last of them.
    struct Stage {
        std::vector<std::pair<G, bool>> messages;
        Names shown;
    };
    const Names sticks = {"NegoMoveJoyRoot", "NegoShotJoyRoot"};
    // The message carries no editor flag, and the device variants are expected. In the second
    // stage, Move with false hides ImgMoveGuide2, then Shot with true adds its stick and
    // ImgShotGuide2.
    const Stage stages[] = {
        {{{G::Move, true}}, {"NegoMoveJoyRoot", "ImgMoveGuide2"}},
        {{{G::Move, false}, {G::Shot, true}},
         {"NegoMoveJoyRoot", "NegoShotJoyRoot", "ImgShotGuide2"}},
        {{{G::Shot, false}}, sticks},
        {{{G::Dive, true}}, {"NegoMoveJoyRoot", "NegoShotJoyRoot", "BtnDive", "ImgDiveGuide"}},
        {{{G::Dive, false}, {G::DiveFinish, true}},
         {"NegoMoveJoyRoot", "NegoShotJoyRoot", "BtnDive"}},
        {{{G::Skill, true}},
         {"NegoMoveJoyRoot", "NegoShotJoyRoot", "BtnDive", "BtnSkill", "ImgSkillGuide"}},
        {{{G::Skill, false}, {G::SkillFinish, true}},
         {"NegoMoveJoyRoot", "NegoShotJoyRoot", "BtnDive", "BtnSkill"}},
    };
    // The screen is not reset between stages, so each expectation builds on the one before and the
    // stages cannot be reordered.
    for (const Stage& stage : stages) {
        for (const auto& [state, start] : stage.messages)
            CE::TriggerGuide::SendEventMessage(state, start);
        EXPECT_EQ(ShownNames(s), stage.shown) << static_cast<int>(stage.messages.back().first);
    }
}

// The cooldown shows the mask and its progress; the button is never switched on or off.
TEST_F(UICombatGuideTest, TheCooldownShowsOnlyTheMaskAndItsProgress) {
    UICombatGuide& s = Open<UICombatGuide>("UICombatGuide");
    const auto& c = s.Controls();
    CE::TriggerGuide::SendEventMessage(GuideState::Skill, true);
    // Switched off by hand first, so a cooldown end that enabled the button would be caught. The
    // second cooldown below starts with the button on and catches a start that disables it.
    c.skillButton->SetEnabled(false);
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 4.f);
    EXPECT_TRUE(c.IsCd);
    EXPECT_TRUE(c.ImgSkillCdMask->GetObject().ActiveSelf());
    StepSeconds(2.0);
    // Two of the four seconds have passed, hence one half; the tolerance of 0.02 equals 0.08 s of
    // this cooldown.
    EXPECT_NEAR(c.ImgSkllCdProg->FillAmount(), 0.5f, 0.02f);
    StepSeconds(2.1);
    EXPECT_FALSE(c.IsCd);
    EXPECT_FALSE(c.ImgSkillCdMask->GetObject().ActiveSelf());
    EXPECT_FALSE(c.skillButton->Enabled()) << "left as it was";
    c.skillButton->SetEnabled(true);
    EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, 1.f);
    EXPECT_TRUE(c.skillButton->Enabled());
}

}  // namespace
