// The match camera timeline: its holder's time windows, stage jumps, messages and shakes, on the
// shipped splash and brawl timelines and a small one of our own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControl.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraTimelineHelper.h"
#include "Hotfix/Timeline/CombatCameraContrl/register_combat_camera_types.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_player.h"
#include "support/combat_fixture.h"

namespace {

namespace Q = Marrowfen::Quillory;
namespace Events = Q::CombatEventDefine;
using Q::CombatCameraStateType;
using Stage = Q::CombatCameraStateType;
using Mode = Q::GamePlayStateType;

// The holder as a match scene has it, with the game's mode, switch state and side answered here.
class TestHolder : public Q::CombatCameraControlTimelineHolder {
public:
    // The defaults let a plain rig start by itself: the scene switch counts as finished and the
    // side factor is 1. A test overwrites them, before or between frames, to hold the start back
    // or to play the other side.
    Mode mode = Mode::Combat;
    bool finished = true;
    int factor = 1;

    // The frame step between the player's evaluation and the next one.
    void FrameStep() { OnFrame(); }

protected:
    Mode CurrentMode() const override { return mode; }
    bool SceneSwitchFinished() const override { return finished; }
    int LocalFactor() const override { return factor; }
};

// A path that cannot be opened gives an empty string rather than an error, because the streams do
// not throw by default.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two clips of one stage: the second's start is never a jump target.
constexpr const char* kTwice =
    R"({"tracks": [{"type": "Marrowfen.Quillory.CombatCameraControlTrack",
  "name": "CameraControl", "clips": [
  {"start": 0, "duration": 2, "data": {"state": "EnterScene", "jumpState": "None", "label": "a"}},
  {"start": 2, "duration": 2, "data": {"state": "FollowCharacter", "isLoop": true, "label": "b"}},
  {"start": 4, "duration": 2, "data": {"state": "EnterScene", "jumpState": "None", "label": "c"}},
  {"start": 6, "duration": 2, "data": {"state": "Revive", "jumpState": "None", "label": "d"}}]}]})";

// Sets up the shake rows, the tables and one local seat, and gives the tests a small vocabulary:
// Asset or Shipped loads a timeline, Rig builds the objects around it, Started runs to the opening
// jump and Until plays to a given time. One second is 70 frames here, which the frame counts in
// the tests rely on.
class CombatCamera : public combat_test::CombatTest {
protected:
    CombatCamera() {
        // Has to come before any timeline is read, because Asset resolves the track and clip types
        // through this registry.
        Q::RegisterCombatCameraTypes(engine().Types());
        // One blank row serves as the template: the lambda overwrites its id and parameters and
        // stores a copy each time.
        auto shake = combat_test::Blank<combat_test::F::GameConfig>();
        auto row = [&](int id, std::vector<float> params) {
            shake.Id = id;
            shake.FloatParams = std::move(params);
            gameConfigs.push_back(shake);
        };
        // The three parameters are amplitude, duration and frequency before scaling. The expected
        // amplitude is 0.4 times the first, so 2 gives 0.8 and 1.25 gives 0.5. In row 6, 10 would
        // give 4 and is held to 1.8, the duration is raised to 0.05 and the negative frequency
        // becomes 0.
        row(3, {2.f, 1.f, 1.f});      // 0.8 for 1 s
        row(4, {1.25f, 1.f, 1.f});    // 0.5 for 1 s
        row(5, {1.25f, 2.f, 1.f});    // 0.5 for 2 s
        row(6, {10.f, 0.01f, -2.f});  // 1.8 for 0.05 s, frequency 0
        row(7, {1.f, 1.f});           // too short
        // Follows the rows because it installs what gameConfigs holds by then.
        InstallTables();
        Seat(1, 1001, Q::CombatCamp::Camp1, true, 1);
    }

    std::shared_ptr<const eng::Timeline> Asset(const std::string& json) {
        auto timeline = std::make_shared<eng::Timeline>();
        auto parsed = eng::OrderedJson::parse(json);
        // The shipped assets wrap the timeline in a "fields" object, while the small timeline
        // above has its tracks at the top level.
        if (parsed.contains("fields"))
            parsed = parsed["fields"];
        // The reader returns its complaint as text, and an empty string means that every field was
        // accepted.
        EXPECT_EQ(eng::ReadTimelineFields(engine().Types(), parsed, timeline.get()), "");
        return timeline;
    }
    std::shared_ptr<const eng::Timeline> Shipped(const char* name) {
        return Asset(ReadFile(std::string(FERROWICK_SOURCE_DIR) + "/content/Bundles/Timelines/" +
                              name + ".asset.json"));
    }

    // The timeline object as the scenes carry it: the player before the holder, a follow camera
    // with a noise stage and an overview camera below it; the graph is built as at a load.
    TestHolder& Rig(std::shared_ptr<const eng::Timeline> asset, Mode mode = Mode::Combat,
                    bool cameras = true) {
        auto& object = world().CreateObject("CameraTimeline_P");
        player = &object.AddComponent<eng::TimelinePlayer>();
        holder = &object.AddComponent<TestHolder>();
        holder->mode = mode;
        holder->StartOpenStageName = Stage::EnterScene;
        if (cameras) {
            auto& followObject = world().CreateObject("FollowCam", &object.GetTransform());
            follow = &followObject.AddComponent<eng::FollowCamera>();
            noise = &followObject.AddComponent<eng::CameraNoise>();
            // Both gains start at zero, so any other value seen later comes from a shake.
            noise->amplitudeGain = noise->frequencyGain = 0.f;
            holder->followCharVC = eng::Ref<eng::FollowCamera>(follow);
            overview = &world().CreateObject("OverviewCam", &object.GetTransform());
            holder->OnAirCameraGO = eng::Ref<eng::GameObject>(overview);
        }
        player->SetAsset(std::move(asset));
        player->BuildGraph();
        return *holder;
    }
    // Frames until the holder has made its opening jump and the timeline plays from it.
    void Started() {
        // The wait has no frame limit, so it may be used only on a rig whose holder is going to
        // make its opening jump.
        while (!holder->isInited)
            Step();
        Step();
        ASSERT_TRUE(player->IsPlaying());
    }
    // Frames until the timeline's time reaches t.
    void Until(double t) {
        // Stops after 60 seconds of frames even if the time was never reached, for example when a
        // loop keeps pulling it back. Callers therefore check the stage or time they need
        // afterwards.
        for (int i = 0; i < 70 * 60 && player->Time() < t; ++i)
            Step();
    }
    bool FightStartAsked() const {
        // Looks for a living instance first, so the answer is simply no while there is no combat
        // logic.
        return Q::CombatLogicSingleton::isInstanceAlive() &&
               Q::CombatLogicSingleton::Instance().mIsTimelinePrepared;
    }

    // These are plain pointers to the objects of the latest Rig call. They own nothing, and they
    // are stale once that rig is destroyed until the next call sets them again.
    eng::TimelinePlayer* player = nullptr;
    TestHolder* holder = nullptr;
    eng::FollowCamera* follow = nullptr;
    eng::CameraNoise* noise = nullptr;
    eng::GameObject* overview = nullptr;
};

TEST_F(CombatCamera, TheTrackRegistersEachStagesFirstClipAndShowsTheLabels) {
    auto& h = Rig(Asset(kTwice));
    // No frame has been stepped yet, so both maps were filled while the rig and its graph were
    // being built.
    ASSERT_TRUE(h.clipStartTimeDic && h.clipEndTimeDic);
    EXPECT_EQ(h.clipStartTimeDic->at(Stage::EnterScene), 0.0);
    EXPECT_EQ(h.clipEndTimeDic->at(Stage::EnterScene), 2.0);
    EXPECT_EQ(h.clipStartTimeDic->at(Stage::Revive), 6.0);
    // Four clips give three entries, because EnterScene occurs twice and its clip at 4 is not
    // registered.
    EXPECT_EQ(h.clipStartTimeDic->size(), 3u);
    // Stands inside the second EnterScene clip, so that the jump below can tell the two apart: it
    // goes to 0.0, not to 4.0.
    player->SetTime(4.5);
    player->Evaluate();
    EXPECT_EQ(player->ClipsIn(), std::vector<std::string>{"c"});
    EXPECT_TRUE(h.JumpToStage(Stage::EnterScene));
    EXPECT_EQ(player->Time(), 0.0);
    // The small timeline has no such stage, so the jump is refused and the time stays where it
    // was.
    EXPECT_FALSE(h.JumpToStage(Stage::WaitSettlement));
    EXPECT_EQ(player->Time(), 0.0);
}

TEST_F(CombatCamera, TheTimelineWaitsForTheSwitchThenPlaysOnceFromItsOpeningStage) {
    Controller(Mode::Combat);
    auto& h = Rig(Shipped("CombatCamera_Splash"));
    // The opening jump and the start of play are separate steps: the jump waits for its short
    // delay, and play waits for the scene switch. Twenty frames are about 0.29 s, enough for the
    // first while the second is held back.
    h.finished = false;
    Step(20);
    EXPECT_TRUE(player->IsGraphValid());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(h.isInited) << "0.1 s in";
    EXPECT_FALSE(h.isStart);
    h.finished = true;
    Step();
    EXPECT_TRUE(h.isStart);
    EXPECT_EQ(Logged(eng::LogType::Log, "----CombatCameraTimeline Play----"), 1);
    Step(3);
    EXPECT_EQ(h.CurrentStage(), Stage::EnterScene);
    // The graph is stopped from outside to show that the holder does not start it again, even
    // though the switch still counts as finished.
    player->StopGraph();
    Step(3);
    EXPECT_FALSE(player->IsPlaying()) << "started once";
}

TEST_F(CombatCamera, TheSplashFightStartsOnTheFirstFrameFromThreeSecondsAndOnlyOnce) {
    Controller(Mode::Combat);
    Rig(Shipped("CombatCamera_Splash"));
    Started();
    // Asking before each step proves that no frame below 3.0 started the fight. The loop ends on
    // the first frame at or past 3.0, which must already have done so.
    while (player->Time() < 3.0) {
        EXPECT_FALSE(FightStartAsked()) << player->Time();
        Step();
    }
    EXPECT_LE(player->Time(), 3.1);
    EXPECT_TRUE(FightStartAsked());
    // The flag is cleared by hand because a second firing would otherwise go unnoticed. Going back
    // to 2.9 then plays through the same window again.
    Q::CombatLogicSingleton::Instance().mIsTimelinePrepared = false;
    player->SetTime(2.9);
    Until(3.2);
    EXPECT_FALSE(FightStartAsked()) << "the window passed again";
    EXPECT_EQ(Logged(eng::LogType::Log, "----OnStartCombatLogic----"), 1);
}

TEST_F(CombatCamera, APlayedFrameAcrossAWindowFiresItAndAJumpOverOneDoesNot) {
    Controller(Mode::Combat);
    Rig(Shipped("CombatCamera_Splash"));
    Started();
    Until(2.9);
    // One frame of 0.25 s from about 2.9 lands past 3.1, beyond the end of the window. Checking
    // just whether the current time lies inside would miss it, so the stretch played since the
    // last frame has to count.
    engine().SetFixedFrameDelta(0.25);
    Step();
    // The normal step is restored at once, since the waits below count on small frames.
    engine().SetFixedFrameDelta(kFrameDelta);
    EXPECT_GT(player->Time(), 3.1);
    EXPECT_TRUE(FightStartAsked()) << "a 0.25 s frame across 3.0";

    Until(4.2);
    EXPECT_FALSE(overview->ActiveSelf()) << "off at 4.0";
    Events::WaitForRevive::SendEventMessage(5.f);  // the overview on, the time to 20
    Step(2);
    EXPECT_TRUE(overview->ActiveSelf());
    // A time set from outside is a jump, not played time, so the windows between the old and the
    // new time are skipped.
    player->SetTime(22.0);
    Step(2);
    EXPECT_TRUE(overview->ActiveSelf()) << "a jump over 21.5 switches nothing";
    // Landing inside a window is different from passing over it: 21.55 lies within it, so the
    // overview goes off.
    player->SetTime(21.55);
    Step();
    EXPECT_FALSE(overview->ActiveSelf()) << "a jump into 21.5-21.6 fires it";

    // A message that sets the time after the player's evaluation of the frame: the holder's
    // step sees the new time before the jump is applied, and fires nothing it passed over.
    overview->SetActive(true);
    player->SetTime(20.5);
    Step(2);
    player->SetTime(22.0);
    // Calls the holder's step directly, without a player evaluation in between, to get the order
    // in which the new time is seen before the jump has been applied.
    holder->FrameStep();
    EXPECT_TRUE(overview->ActiveSelf());
}

TEST_F(CombatCamera, TheSplashEndShowsTheResultOnceAndTheOtherModesFireTheirOwnWindows) {
    // One row per game mode on the same timeline. Combat and Brawl start the fight, Brawl alone
    // switches the overview off at 2 s, and Combat alone shows a result.
    struct Case {
        Mode mode;
        bool fightStart;
        bool overviewOffAt2;
        int results;
    } cases[] = {{Mode::Combat, true, false, 1},
                 {Mode::Brawl, true, true, 0},
                 {Mode::Guide, false, false, 0},
                 {Mode::Arena, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Q::GamePlayStateTypeName(c.mode));
        // Clears the flag, so that a fight start asked for in an earlier case cannot count for
        // this one.
        Controller(c.mode).mIsTimelinePrepared = false;
        int results = 0;
        eng::ListenerGroup group;
        group.Add<Events::ShowCombatProgResult>(
            eng::Delegate<void(const Events::ShowCombatProgResult&)>(
                &results, "count", [&](const Events::ShowCombatProgResult&) { ++results; }));
        auto& h = Rig(Shipped("CombatCamera_Splash"), c.mode);
        Started();
        Until(2.2);
        // Read at 2.2 s, before the switch-off at 4.0 s, so the modes can still be told apart.
        EXPECT_EQ(!overview->ActiveSelf(), c.overviewOffAt2);
        Until(3.2);
        EXPECT_EQ(FightStartAsked(), c.fightStart);
        // Skips the long middle part by jumping straight to the settlement stage, from where the
        // timeline plays on to 31 s.
        h.OpenStageById(static_cast<int>(Stage::WaitSettlement));
        Until(31.0);
        // Plays the last half second a second time, which must not add a second result.
        player->SetTime(30.5);
        Until(31.0);
        EXPECT_EQ(results, c.results);
        // The old holder has to be gone before the next case, or it would answer the messages
        // meant for the new one. The step afterwards carries the destruction out.
        eng::Destroy(h.GetObject());
        Step();
    }
}

TEST_F(CombatCamera, MessagesMoveTheSplashBetweenStagesAndTheLoopDoesNotPullItBack) {
    struct Case {
        const char* name;
        Mode mode;
        bool reviveFirst;
        Stage expected;
    } cases[] = {{"splash end", Mode::Combat, false, Stage::WaitSettlement},
                 {"brawl end", Mode::Brawl, false, Stage::FollowCharacter},
                 {"end while reviving", Mode::Combat, true, Stage::WaitSettlement}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller(c.mode);
        auto& h = Rig(Shipped(c.mode == Mode::Brawl ? "CombatCamera_Brawl" : "CombatCamera_Splash"),
                      c.mode);
        Started();
        Until(6.0);
        // All three cases start from the looping follow stage, so a later change of stage can be
        // put down to the messages.
        ASSERT_EQ(h.CurrentStage(), Stage::FollowCharacter);
        if (c.reviveFirst) {
            Events::WaitForRevive::SendEventMessage(5.f);
            Step(2);
            ASSERT_EQ(h.CurrentStage(), Stage::Revive);
            EXPECT_FALSE(h.forbidLoop) << "the revive clip's start clears it";
            // Plays on inside the revive stage, so the settlement message arrives in the middle of
            // it rather than at its start.
            Until(22.0);
        }
        // In Brawl this message moves nothing: the timeline is expected to stay in its follow
        // stage.
        Events::WaitForSettlement::SendEventMessage();
        Step(2);
        EXPECT_EQ(h.CurrentStage(), c.expected);
        // 20 s more: the splash settlement stage holds to the end; the brawl loops on.
        for (int i = 0; i < 70 * 20; ++i)
            Step();
        EXPECT_EQ(h.CurrentStage(), c.expected);
        EXPECT_EQ(h.forbidLoop, false);
        eng::Destroy(h.GetObject());
        Step();
    }
}

TEST_F(CombatCamera, ClipEndsLoopBackRunOnOrJumpAfterTheOpeningJumpOnly) {
    auto& h = Rig(Asset(kTwice));
    // Before the opening jump no clip end moves the timeline.
    h.finished = true;
    // Puts the opening jump far out of reach, so the timeline plays while isInited stays false.
    h.delay = 1000.f;
    Step(2);
    Until(2.1);
    EXPECT_EQ(h.CurrentStage(), Stage::FollowCharacter);
    // The looping clip ends at 4.0. Reaching 4.1 means the time ran on into the next clip instead
    // of going back to 2.0.
    Until(4.1);
    EXPECT_EQ(h.CurrentStage(), Stage::EnterScene) << "not initialised: the loop runs on";

    // Set by hand because the long delay would never let the holder get there. From here on clip
    // ends may move the timeline.
    h.isInited = true;
    h.JumpToStage(Stage::FollowCharacter);
    Until(3.95);
    // Six frames are about 0.086 s, enough to cross the loop's end at 4.0 from 3.95. The time then
    // restarts at 2.0 and must still be below 2.2.
    Step(6);
    EXPECT_EQ(h.CurrentStage(), Stage::FollowCharacter) << "a loop end jumps back";
    EXPECT_LT(player->Time(), 2.2);

    h.forbidLoop = true;
    Until(4.1);
    EXPECT_EQ(h.CurrentStage(), Stage::EnterScene) << "forbidden: the loop runs on";
    EXPECT_FALSE(h.forbidLoop) << "the next non-looping clip's start clears it";
    // Set again inside the second EnterScene clip, so that the start of the Revive clip at 6.0 is
    // what has to clear it.
    h.forbidLoop = true;
    Until(6.1);
    EXPECT_EQ(h.CurrentStage(), Stage::Revive) << "a non-looping end with None runs on";
    EXPECT_FALSE(h.forbidLoop);
}

TEST_F(CombatCamera, TheFollowCameraTakesTheTargetAndTheHolderWithoutItsPlayerDoesNothing) {
    auto& h = Rig(Shipped("CombatCamera_Splash"));
    Started();
    auto& target = world().CreateObject("Fighter");
    Events::SetFollowTarget::SendEventMessage(eng::Ref<eng::Transform>(&target.GetTransform()));
    // The message alone moves the camera's target, with no step in between.
    EXPECT_EQ(follow->follow.Get(), &target.GetTransform());

    Until(6.0);
    // Drops the player and the stage times from the holder, while the player itself keeps running.
    // What follows shows the timeline playing with nobody steering it.
    h.ReleaseTimelineData();
    EXPECT_TRUE(h.clipStartTimeDic->empty());
    EXPECT_EQ(h.Director(), nullptr);
    Events::WaitForRevive::SendEventMessage(5.f);
    Step(2);
    EXPECT_EQ(h.CurrentStage(), Stage::FollowCharacter) << "no jump without the player";
    // The follow loop ends at 20 s. With the holder detached the time runs straight on into the
    // revive stage.
    Until(20.1);
    Step(2);
    EXPECT_EQ(h.CurrentStage(), Stage::Revive) << "the loop end no longer jumps back";
}

TEST_F(CombatCamera, ShakesScaleTheirRowReplaceOrYieldAndFadeOutToZero) {
    auto& h = Rig(Shipped("CombatCamera_Splash"));
    Step();
    // (10, 0.01, -2): the amplitude limit, the shortest duration, no frequency.
    Events::FireCameraShake::SendEventMessage(6);
    EXPECT_FLOAT_EQ(h.currentAmplitude, 1.8f);
    EXPECT_FLOAT_EQ(h.currentDuration, 0.05f);
    EXPECT_FLOAT_EQ(h.currentFrequency, 0.f);
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 1.8f);
    // Five frames are about 0.07 s, longer than the shortest duration of 0.05 s.
    Step(5);
    EXPECT_FALSE(h.IsShaking());
    EXPECT_EQ(noise->amplitudeGain, 0.f);

    Events::FireCameraShake::SendEventMessage(3);  // 0.8 for 1 s
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.8f);
    EXPECT_FLOAT_EQ(h.currentFrequency, 0.8f);
    // Quieter than the running shake and no longer than it, so it is dropped.
    Events::FireCameraShake::SendEventMessage(4);  // 0.5 for 1 s: the running one wins
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.8f);
    Step(35);
    // The strength falls as exp(-2.5 * elapsed / duration). After 35 of 70 frames that is
    // exp(-1.25), about 0.29, so 0.8 has fallen to about 0.23.
    const float half = std::exp(-2.5f * 35.f / 70.f);
    EXPECT_NEAR(noise->amplitudeGain, 0.8f * half, 0.02f);
    Events::FireCameraShake::SendEventMessage(5);  // 0.5 for 2 s replaces it from full strength
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.5f);
    EXPECT_FLOAT_EQ(h.currentDuration, 2.f);
    // The new shake begins at its own full 0.5, not at the faded value of the one it replaces.
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 0.5f);
    Events::FireCameraShake::SendEventMessage(3);  // louder: replaces it
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.8f);
    int frames = 0;
    // The limit of 200 frames ends the loop if the shake never stops, and the frame count below
    // then fails.
    while (h.IsShaking() && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 70, 2) << "the 1-s shake ends on the frame after its duration";
    EXPECT_EQ(noise->amplitudeGain, 0.f);
    EXPECT_EQ(noise->frequencyGain, 0.f);

    // The scaling settings change the result.
    h.globalAmplitudeScale = 0.2f;
    h.frequencyScale = 2.f;
    Events::FireCameraShake::SendEventMessage(3);
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.4f);
    EXPECT_FLOAT_EQ(h.currentFrequency, 2.f);

    // A missing or short row logs and leaves the running shake alone.
    Events::FireCameraShake::SendEventMessage(7);
    // Row 7 has two of the three parameters and row 99 was never added. Both give the same error
    // text, with their own id.
    Events::FireCameraShake::SendEventMessage(99);
    EXPECT_EQ(Logged(eng::LogType::Error, "摄像机震动配置错误：ID=7 不存在或参数不足"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "摄像机震动配置错误：ID=99 不存在或参数不足"), 1);
    EXPECT_TRUE(h.IsShaking());
    EXPECT_FLOAT_EQ(h.currentAmplitude, 0.4f);

    // Disabling the holder stops the shake.
    h.SetEnabled(false);
    EXPECT_FALSE(h.IsShaking());
    EXPECT_EQ(noise->amplitudeGain, 0.f);
}

TEST_F(CombatCamera, AnInactiveHolderIgnoresShakesYetJumpsOnMessages) {
    auto& h = Rig(Shipped("CombatCamera_Splash"));
    h.factor = -1;  // not this timeline's side: it switches itself off
    // Twelve frames are about 0.17 s, past the 0.1 s of the opening delay, so the holder has
    // settled its side by then.
    Step(12);
    ASSERT_TRUE(h.isInited);
    EXPECT_FALSE(h.GetObject().ActiveSelf());
    Events::FireCameraShake::SendEventMessage(3);
    EXPECT_FALSE(h.IsShaking());
    Events::WaitForRevive::SendEventMessage(5.f);
    // Stays set because the inactive timeline plays no frame, so the revive clip's start never
    // comes to clear it.
    EXPECT_TRUE(h.forbidLoop);
    // The jump takes effect within the message itself: no step has run since it was sent.
    EXPECT_EQ(player->Time(), 20.0);
    // The text is the beginning shared by the shake configuration errors, so a count of zero shows
    // that the holder did not even complain about a row.
    EXPECT_EQ(Logged(eng::LogType::Error, "摄像机震动"), 0);
}

TEST_F(CombatCamera, WithoutAFollowCameraTheHolderAddsNoNoiseAndShakesChangeNothing) {
    // With cameras off the holder's camera references stay unset, and so do the fixture's follow,
    // noise and overview pointers.
    auto& h = Rig(Shipped("CombatCamera_Splash"), Mode::Combat, false);
    Step();
    Events::FireCameraShake::SendEventMessage(3);
    EXPECT_FALSE(h.IsShaking());
    EXPECT_EQ(h.currentAmplitude, 0.f);
    // The row is looked up before the missing camera matters, so a bad id is logged all the same.
    Events::FireCameraShake::SendEventMessage(99);
    EXPECT_EQ(Logged(eng::LogType::Error, "ID=99"), 1) << "the row is still checked";
}

TEST_F(CombatCamera, AFollowCameraWithoutANoiseStageGetsOneWithGainsZero) {
    auto& object = world().CreateObject("Timeline");
    auto& cameraObject = world().CreateObject("FollowCam");
    auto& camera = cameraObject.AddComponent<eng::FollowCamera>();
    // There is no timeline player on this object: the noise stage is added without one, within the
    // first frame.
    auto& h = object.AddComponent<TestHolder>();
    h.followCharVC = eng::Ref<eng::FollowCamera>(&camera);
    Step();
    auto* added = cameraObject.GetComponent<eng::CameraNoise>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->amplitudeGain, 0.f);
    EXPECT_EQ(added->frequencyGain, 0.f);
    EXPECT_EQ(h.noise.Get(), added);
}

TEST_F(CombatCamera, ThePickerShowsTheTimelineOfTheLocalSide) {
    struct Case {
        int factor;
        // The first timeline belongs to factor 1 and the second to -1. With 0 neither side matches
        // and both are hidden.
        bool first, second;
    } cases[] = {{1, true, false}, {-1, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        auto& room = Q::GameDataMgr::Instance().MRoomData();
        // Empties the room so that the seat added below, with this case's factor, is the one the
        // picker finds.
        room.ResetData();
        Seat(1, 1001, Q::CombatCamp::Camp1, true, c.factor);
        auto& one = world().CreateObject("CameraTimeline_P");
        auto& two = world().CreateObject("CameraTimeline_N");
        auto& pickerObject = world().CreateObject("Picker");
        // The picker chooses as soon as it becomes active, so its object is kept inactive until
        // both references are set. Activating it below gives the result without a step.
        pickerObject.SetActive(false);
        auto& picker = pickerObject.AddComponent<Q::CombatCameraTimelineHelper>();
        picker.timeline01 = eng::Ref<eng::GameObject>(&one);
        picker.timeline02 = eng::Ref<eng::GameObject>(&two);
        pickerObject.SetActive(true);
        EXPECT_EQ(one.ActiveSelf(), c.first);
        EXPECT_EQ(two.ActiveSelf(), c.second);
    }
}

}  // namespace
