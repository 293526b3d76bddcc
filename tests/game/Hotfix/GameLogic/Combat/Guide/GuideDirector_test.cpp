/*
 * Plays the beginner match step by step and checks the director's state together with everything
 * it announces. The tests stand in for zones, kills and the skill button by sending the combat
 * messages themselves, and ReachStep sends them in order up to the step under test. Step messages
 * and progress events go into one shared list, said, so their relative order is checked too; many
 * tests clear it after the setup to see just the reaction to one message. Seat 4 is the victim of
 * the shot step, which leaves seat 5 for later kills.
 */
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideTrigger.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "tests/game/Hotfix/GameLogic/Combat/Guide/GuideFixture.h"

namespace guide_test {
namespace {

using Steps = std::vector<std::string>;

TEST_F(GuideTest, TheStepsRunInTheirOrderWithTheirMessagesAndProgressEvents) {
    Match();
    Start();
    // The director has pointed the camera at the local player by itself; Match creates the camera
    // without a target.
    EXPECT_EQ(camera->follow.Get(), &Of(1).view->GetTransform());
    EXPECT_TRUE(CombatLogicSingleton::Instance().mIsTimelinePrepared);
    EXPECT_EQ(said, (Steps{"Move on"}));

    ReachStep(GuideState::SkillFinish);
    // The preference is already written when the skill has been cast, before the last bot dies.
    EXPECT_EQ(GuideOver(), 1);
    EXPECT_FALSE(Of(4).system->CanRevive()) << "the shot step's victim stays dead";
    // The shot step ends with the kill and the move to ShotFinish sends no message of its own, so
    // "Shot off" is followed directly by the progress event.
    EXPECT_EQ(said, (Steps{"Move on", "Move off", "Shot on", "02_启动射击引导", "Shot off",
                           "04_结束射击引导", "Dive on", "05_启动潜水引导", "Dive off",
                           "DiveFinish on", "07_结束潜水引导", "Skill on", "08_启动技能引导",
                           "Skill off", "SkillFinish on"}));

    said.clear();
    auto& controller = CombatLogicSingleton::Instance();
    ASSERT_EQ(controller.CurState, CombatSubState::Fighting);
    // The last kill has to be seat 5, because seat 4 died in the shot step. The state is read
    // straight after the send, with no frame between.
    CE::OnRoleDead::SendEventMessage(Of(5).system, 1001001);
    EXPECT_EQ(said, (Steps{"10_结束击杀技能引导"}));
    EXPECT_FALSE(Of(5).system->CanRevive());
    EXPECT_NE(controller.CurState, CombatSubState::Fighting) << "the fight clock stops at once";
}

TEST_F(GuideTest, TheFightStartsOnceAndOnlyWhenTheCameraHasNoTargetAndThePlayerAView) {
    Match();
    auto& controller = CombatLogicSingleton::Instance();
    const auto local = controller.LocalPlayer;
    // The start has two conditions, and each is withheld in turn. Here the camera is free but
    // there is no player; a copy is kept so that the player can be put back.
    controller.LocalPlayer.reset();
    Frame(3);
    EXPECT_EQ(director->MState(), GuideState::None);
    EXPECT_FALSE(controller.mIsTimelinePrepared);

    eng::GameObject& other = world().CreateObject("Elsewhere");
    // Now the player is back but the camera already follows something else, which must hold the
    // start back as well.
    camera->follow = eng::Ref<eng::Transform>(&other.GetTransform());
    controller.LocalPlayer = local;
    Frame(3);
    EXPECT_EQ(director->MState(), GuideState::None) << "a camera with a target waits";

    camera->follow = {};
    // Three frames with both conditions met, yet a single "Move on": the start signal is not
    // repeated on later frames.
    Frame(3);
    EXPECT_EQ(director->MState(), GuideState::Move);
    EXPECT_EQ(said, (Steps{"Move on"}));
}

// A kill outside the shot and final steps only reports itself; the bot revives.
class EarlyKill : public GuideTest, public ::testing::WithParamInterface<GuideState> {};

// The kill is sent for seat 5 since ReachStep has already used up seat 4 for the steps from
// ShotFinish on.
TEST_P(EarlyKill, SendsOnlyItsProgressEventAndTheBotRevives) {
    Match();
    ReachStep(GetParam());
    said.clear();
    CE::OnRoleDead::SendEventMessage(Of(5).system, 1001001);
    EXPECT_EQ(said, (Steps{"11_没放技能杀死了AI"}));
    EXPECT_EQ(director->MState(), GetParam());
    EXPECT_TRUE(Of(5).system->CanRevive());
}

// Shot and SkillFinish are left out because a bot's death there moves the guide on or ends the
// fight.
INSTANTIATE_TEST_SUITE_P(Steps, EarlyKill,
                         ::testing::Values(GuideState::Move, GuideState::ShotFinish,
                                           GuideState::Dive, GuideState::DiveFinish,
                                           GuideState::Skill));

TEST_F(GuideTest, AZoneOutOfOrderShowsItsHintsAndChangesNoStep) {
    Match();
    eng::GameObject& hint = world().CreateObject("Mark_Dive");
    hint.SetActive(false);
    // Added after the director is active but before the zone message, so the director must look up
    // its hints when the message arrives.
    director->mGuideTriggerConfigs.push_back({GuideState::Dive, {eng::Ref<eng::GameObject>(hint)}});
    Start();
    said.clear();
    // Dive is asked for while the guide is still in Move. Showing hints and changing the step are
    // separate: the first happens, the second waits for the right order.
    CE::TryTriggerGuide::SendEventMessage(GuideState::Dive, true);
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_EQ(director->MState(), GuideState::Move);
    EXPECT_TRUE(said.empty());

    // A zone without its start flag shows nothing.
    hint.SetActive(false);
    CE::TryTriggerGuide::SendEventMessage(GuideState::Dive, false);
    EXPECT_FALSE(hint.ActiveSelf());
}

class SkillButtonEarly : public GuideTest, public ::testing::WithParamInterface<GuideState> {};

TEST_P(SkillButtonEarly, ChangesNothingOutsideTheSkillStep) {
    Match();
    ReachStep(GetParam());
    said.clear();
    // Besides the step, the saved preference must stay 0, or a cast made too early would mark the
    // guide as completed.
    CE::OnRoleCastSkillSuccess::SendEventMessage();
    EXPECT_EQ(director->MState(), GetParam());
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(GuideOver(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SkillButtonEarly,
                         ::testing::Values(GuideState::Move, GuideState::Shot,
                                           GuideState::DiveFinish));

// The player's own death would strand it before the dive zone or end the match as won.
class OwnDeath : public GuideTest, public ::testing::WithParamInterface<GuideState> {};

TEST_P(OwnDeath, AdvancesNothing) {
    Match();
    ReachStep(GetParam());
    said.clear();
    // Seat 1 is the local player. In Shot and SkillFinish a bot's death would have an effect, and
    // in Dive it would at least report "11_没放技能杀死了AI", so the empty list shows that the victim is
    // checked first.
    CE::OnRoleDead::SendEventMessage(Of(1).system, 1001001);
    EXPECT_EQ(director->MState(), GetParam());
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(Of(1).system->CanRevive());
    EXPECT_EQ(CombatLogicSingleton::Instance().CurState, CombatSubState::Fighting);
}

INSTANTIATE_TEST_SUITE_P(Steps, OwnDeath,
                         ::testing::Values(GuideState::Shot, GuideState::Dive,
                                           GuideState::SkillFinish));

TEST_F(GuideTest, ADeathMessageWithoutAFighterIsIgnored) {
    Match();
    // Shot is the step in which a death counts, so a null fighter gets as far as it can here.
    ReachStep(GuideState::Shot);
    said.clear();
    CE::OnRoleDead::SendEventMessage(nullptr, 0);
    EXPECT_EQ(director->MState(), GuideState::Shot);
    EXPECT_TRUE(said.empty());
}

// The return outlives the director; in another mode it changes nothing.
TEST_F(GuideTest, TheReturnToTheMainCityActsOnlyWhileTheModeIsStillTheBeginnerMatch) {
    Match();
    int closes = 0;
    eng::ListenerGroup screens(engine().Bus());
    screens.Add<UIEventDefine::CloseUI>(eng::Delegate<void(const UIEventDefine::CloseUI&)>(
        this, "close", [&closes](const UIEventDefine::CloseUI&) { ++closes; }));
    // The final kill in this step starts the delayed return. The director is destroyed right after
    // it, so whatever runs later must not depend on the director being alive.
    ReachStep(GuideState::SkillFinish);
    CE::OnRoleDead::SendEventMessage(Of(5).system, 1001001);
    eng::Destroy(director->GetObject());
    // The delay is turned into frames at 70 a second, with ten more as a margin.
    Frame(static_cast<int>(GuideDirector::kReturnDelay * 70) + 10);
    EXPECT_EQ(closes, 0) << "the mode is not the beginner match here";
    EXPECT_NE(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::MainCity);
}

TEST_F(GuideTest, TheDiveStripIsPaintedTwoSecondsInThenTheGuideStartIsReported) {
    eng::GameObject& paint = world().CreateObject("PaintManager");
    paint.AddComponent<PaintManager>();
    Match();
    // Match activates the director as its last act, so the clock read here is the zero point of
    // the director's wait.
    const double woke = engine().Clock().Time();
    std::vector<double> times;
    // Replaces the observer that Match installed, so it has to fill stamps itself as well as note
    // the times.
    director->StampObserver = [&](const PaintParams& p) {
        stamps.push_back(p);
        times.push_back(engine().Clock().Time() - woke);
    };
    // The points are added while the director is already waiting. They count because the list is
    // read when the two seconds are over.
    for (const glm::vec3 p : {glm::vec3(5, 0, -3), glm::vec3(5, 0, 0), glm::vec3(5, 0, 3)}) {
        eng::GameObject& point = world().CreateObject("DivePaint");
        point.GetTransform().SetPosition(p);
        director->mDivePaintTriggerPos.emplace_back(&point);
    }
    // A missing point is skipped without a wait.
    director->mDivePaintTriggerPos.insert(director->mDivePaintTriggerPos.begin() + 1,
                                          eng::Ref<eng::GameObject>());
    Frame(70 * 3);
    ASSERT_EQ(stamps.size(), 3u);
    const double frame = 1.0 / 70.0;
    // Stamps are 0.1 seconds apart and the tolerance is about 0.03. If the empty entry at index 1
    // took a wait too, the second stamp would come at 2.2 and fail.
    EXPECT_NEAR(times[0], 2.0, 2 * frame);
    EXPECT_NEAR(times[1], 2.1, 2 * frame);
    EXPECT_NEAR(times[2], 2.2, 2 * frame);
    // The strip is expected in the colour of camp 1, the local player's camp.
    const eng::Color colour = GameDataMgr::Instance().GetCampColor(1);
    for (const PaintParams& p : stamps) {
        EXPECT_EQ(p.PaintId, 1);
        EXPECT_EQ(p.ShapeIndex, 0);
        EXPECT_FLOAT_EQ(p.Ratio, 1.f);
        EXPECT_FLOAT_EQ(p.Length, 1.f);
        EXPECT_FLOAT_EQ(p.Width, 1.f);
        EXPECT_GT(p.Radius, 0.f);
        EXPECT_EQ(p.PaintColor.r, colour.r);
        EXPECT_EQ(p.PaintColor.b, colour.b);
    }
    EXPECT_EQ(stamps[2].Position, glm::vec3(5, 0, 3));
    // Counted rather than compared as a whole list, because the same frames also bring "Move on".
    EXPECT_EQ(std::count(said.begin(), said.end(), "00_开始引导"), 1);
}

TEST_F(GuideTest, WithoutAPaintManagerTheStripIsSkippedWithOneErrorAndNoneIsCreated) {
    Match();
    eng::GameObject& point = world().CreateObject("DivePaint");
    // One valid point is listed, so an empty list cannot be the reason for the missing stamps. The
    // guide start must still be reported.
    director->mDivePaintTriggerPos.emplace_back(&point);
    Frame(70 * 3);
    EXPECT_TRUE(stamps.empty());
    EXPECT_FALSE(PaintManager::isInstanceAlive());
    EXPECT_EQ(Logged(eng::LogType::Error, "no paint manager"), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), "00_开始引导"), 1);
}

TEST_F(GuideTest, ADestroyedDirectorPaintsAndReportsNothingMore) {
    eng::GameObject& paint = world().CreateObject("PaintManager");
    paint.AddComponent<PaintManager>();
    Match();
    eng::GameObject& point = world().CreateObject("DivePaint");
    director->mDivePaintTriggerPos.emplace_back(&point);
    // One second, half of the wait before painting, so the director is destroyed with its strip
    // still pending.
    Frame(70);
    said.clear();
    eng::Destroy(director->GetObject());
    Frame(70 * 3);
    EXPECT_TRUE(stamps.empty());
    EXPECT_TRUE(said.empty());
    CE::TryTriggerGuide::SendEventMessage(GuideState::Shot, true);
    EXPECT_TRUE(said.empty()) << "its listeners are gone";
}

TEST_F(GuideTest, ADirectorWithoutAFollowCameraSaysSoOnceAndNeverStarts) {
    // The player is present and built, which leaves the absent camera as the one thing that blocks
    // the start. Ten frames with one error show that it is not logged per frame.
    Match(false);
    Frame(10);
    EXPECT_EQ(Logged(eng::LogType::Error,
                     "GuideDirector: no follow camera (mVCam); the fight cannot start"),
              1);
    EXPECT_EQ(director->MState(), GuideState::None);
}

// Zones and hint listeners --------------------------------------------------------------------

TEST_F(GuideTest, AZoneAsksForItsStepOnlyForAFighterOfCampOne) {
    Match();
    std::vector<std::string> asked;
    eng::ListenerGroup group(engine().Bus());
    group.Add<CE::TryTriggerGuide>(eng::Delegate<void(const CE::TryTriggerGuide&)>(
        this, "asked", [&asked](const CE::TryTriggerGuide& m) {
            asked.push_back(StepText(m.MState, m.MIsStart));
        }));
    eng::GameObject& zone = world().CreateObject("Shot");
    zone.SetLayer(12);
    auto& box = zone.AddComponent<eng::BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({2.f, 2.f, 2.f});
    auto& trigger = zone.AddComponent<GuideTrigger>();
    trigger.mGuideState = GuideState::Shot;
    trigger.isStart = true;
    // Directly, as the physics world calls it.
    trigger.OnTriggerEnter(*Of(4).mover);
    EXPECT_TRUE(asked.empty()) << "a camp 2 fighter";
    // The zone's own box serves as a collider that belongs to no fighter.
    trigger.OnTriggerEnter(box);
    EXPECT_TRUE(asked.empty()) << "no fighter";
    trigger.OnTriggerEnter(*Of(1).mover);
    EXPECT_EQ(asked, (Steps{"Shot on"}));
}

TEST_F(GuideTest, AListenerShowsItsObjectsWhileItsStepIsOn) {
    Match();
    eng::GameObject& mark = world().CreateObject("Mark");
    mark.SetActive(false);
    eng::GameObject& holder = world().CreateObject("Listener");
    auto& listener = holder.AddComponent<GuideTriggerListener>();
    listener.mGuideState = GuideState::Dive;
    // The empty second entry has to be skipped both when showing and when hiding.
    listener.mGuideGoes = {eng::Ref<eng::GameObject>(mark), eng::Ref<eng::GameObject>()};
    CE::TriggerGuide::SendEventMessage(GuideState::Dive, true);
    EXPECT_TRUE(mark.ActiveSelf());
    // Differs in step and carries an off flag: a listener that ignored the step would hide its
    // mark here.
    CE::TriggerGuide::SendEventMessage(GuideState::Skill, false);
    EXPECT_TRUE(mark.ActiveSelf()) << "another step";
    CE::TriggerGuide::SendEventMessage(GuideState::Dive, false);
    EXPECT_FALSE(mark.ActiveSelf());
    eng::Destroy(holder);
    // Gives the destruction a frame to complete before the next message is sent.
    Frame();
    CE::TriggerGuide::SendEventMessage(GuideState::Dive, true);
    EXPECT_FALSE(mark.ActiveSelf()) << "a destroyed listener hears nothing";
}

}  // namespace
}  // namespace guide_test
