/*
 * Runs a screen controller against real timeline players and a stepped clock, then reads which
 * players run, in which direction, and which objects are active. Director() builds the players,
 * stages and controller and stores raw pointers to them in the fixture, so it has to run before a
 * test reads one. The tests step to just before and just after the controller's wait of about one
 * second, since that wait, not the end of a timeline, decides when the next stage appears. The log
 * lines serve as a record of the order of the steps.
 */
#include "Hotfix/UI/DemoUI/MainCity/MainCityTimelineCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"
#include "support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::MainCityTimelineCtrl;
using E = eng::TimelineExtrapolation;

// The backdrop (a 20-s loop), a 2-s main entry, a 4-s main loop, a 0.5-s role entry, and their
// objects, with the director on its own object.
class MainCityTimelineCtrlTest : public EngineTest {
protected:
    MainCityTimelineCtrlTest() { Marrowfen::Quillory::RegisterHubTimelineTypes(engine().Types()); }

    // The timeline gets no duration of its own here. Its length comes from the single clip, which
    // runs from 0 to the given seconds, so Player("RoleEntry", 0.5) ends at 0.5.
    eng::TimelinePlayer& Player(const char* name, double seconds) {
        auto timeline = std::make_shared<eng::Timeline>();
        const std::string json =
            R"({"tracks": [{"type": "eng.TimelineTrack", "name": "T", "clips": [{"start": 0, "duration": )" +
            std::to_string(seconds) + "}]}]}";
        // The reader returns an empty string on success and its error text otherwise. This is an
        // EXPECT because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(eng::ReadTimelineFields(engine().Types(), eng::OrderedJson::parse(json),
                                          timeline.get()),
                  "");
        auto& player = world().CreateObject(name).AddComponent<eng::TimelinePlayer>();
        player.SetAsset(timeline);
        return player;
    }

    // The references are assigned after AddComponent, so the controller must not be stepped until
    // this returns. The backdrop and the role stage start inactive, which makes a later active
    // flag proof that the controller switched them on.
    MainCityTimelineCtrl& Director() {
        bg = &Player("BG", 20);
        bg->extrapolation = E::Loop;
        mainEntry = &Player("MainEntry", 2);
        mainLoop = &Player("MainLoop", 4);
        mainLoop->extrapolation = E::Loop;
        roleEntry = &Player("RoleEntry", 0.5);
        backdrop = &world().CreateObject("MainCityBG");
        mainStage = &world().CreateObject("MainStage");
        roleStage = &world().CreateObject("RoleStage");
        roleStage->SetActive(false);
        backdrop->SetActive(false);
        auto& ctrl =
            world().CreateObject("MainCityTimelineCtrl").AddComponent<MainCityTimelineCtrl>();
        ctrl.BGGoDircetor = eng::Ref<eng::TimelinePlayer>(bg);
        ctrl.BGGo = eng::Ref<eng::GameObject>(backdrop);
        // The second entry is an empty reference, so every test also takes the controller through
        // a list with an unset slot.
        ctrl.MainUIDircetor = {eng::Ref<eng::TimelinePlayer>(mainEntry), {}};
        ctrl.MainUIGOes = {eng::Ref<eng::GameObject>(mainStage)};
        ctrl.MainUILoopDircetor = {eng::Ref<eng::TimelinePlayer>(mainLoop)};
        ctrl.RoleUIDircetor = {eng::Ref<eng::TimelinePlayer>(roleEntry)};
        ctrl.RoleUIGOes = {eng::Ref<eng::GameObject>(roleStage)};
        return ctrl;
    }

    // Keeps plain log entries in the order they were written and drops warnings and errors, so a
    // whole sequence can be compared exactly.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const auto& m : logs().messages)
            if (m.type == eng::LogType::Log)
                out.push_back(m.text);
        return out;
    }

    eng::TimelinePlayer* bg = nullptr;
    eng::TimelinePlayer* mainEntry = nullptr;
    eng::TimelinePlayer* mainLoop = nullptr;
    eng::TimelinePlayer* roleEntry = nullptr;
    eng::GameObject* backdrop = nullptr;
    eng::GameObject* mainStage = nullptr;
    eng::GameObject* roleStage = nullptr;
};

TEST_F(MainCityTimelineCtrlTest, TheMainLoopsStartTheShowTimeAfterTheEntryBeganNotAtItsEnd) {
    Director();
    Step();
    EXPECT_TRUE(backdrop->ActiveSelf());
    EXPECT_TRUE(bg->IsPlaying());
    EXPECT_TRUE(mainEntry->IsPlaying());
    EXPECT_EQ(mainEntry->extrapolation, E::Hold);
    EXPECT_EQ(mainEntry->speed, 1.0);
    EXPECT_FALSE(mainLoop->IsPlaying());
    EXPECT_TRUE(mainLoop->GetObject().ActiveSelf()) << "shown before it plays";
    // The wait is bracketed: 0.9 s is still too early for the loop, and 0.9 + 0.15 = 1.05 s is
    // past it, when the 2-s entry is only about half played.
    StepSeconds(0.9);
    EXPECT_FALSE(mainLoop->IsPlaying());
    StepSeconds(0.15);
    EXPECT_TRUE(mainLoop->IsPlaying());
    EXPECT_LT(mainEntry->Time(), 2.0) << "the entry is still playing";
}

TEST_F(MainCityTimelineCtrlTest, TheRoleScreenAndBackLogTheirStepsAndEndOnTheMainScreen) {
    auto& ctrl = Director();
    // Long enough for the 2-s entry to end and the loop to start, so the log cleared next holds
    // only the steps of the role switch.
    StepSeconds(2.5);
    logs().messages.clear();
    // No step separates this call from the checks below it, so the reversal and the stop of the
    // loop must happen before ShowRoleUI returns.
    ctrl.ShowRoleUI();
    // Played backward from just before the end, under None.
    EXPECT_NEAR(mainEntry->Time(), 2.0 - 0.001, 1e-9);
    EXPECT_EQ(mainEntry->speed, -1.0);
    EXPECT_EQ(mainEntry->extrapolation, E::None);
    EXPECT_FALSE(mainLoop->IsPlaying());
    // Just past the one-second wait. The main entry has run only about half of its way back, so
    // the stages change on the wait and not on the end of the reversed timeline.
    StepSeconds(1.05);
    EXPECT_FALSE(mainStage->ActiveSelf());
    EXPECT_TRUE(roleStage->ActiveSelf());
    EXPECT_TRUE(roleEntry->IsPlaying());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "角色界面-------Start--", "HideMainUI-------Start--", "HideMainUI-------End--",
                  "AfterMainUIHideAsync-------Start--", "AfterMainUIHideAsync-------End--",
                  "ShowRoleUIImpl-------Start--", "ShowRoleUIImpl-------End--"}));

    ctrl.CloseRoleUI();
    EXPECT_NEAR(roleEntry->Time(), 0.5 - 0.001, 1e-9);
    // Backward from 0.499 the role entry reaches 0 within 0.7 s and its graph ends, yet the stage
    // stays until the wait is over at 0.7 + 0.35 = 1.05 s.
    StepSeconds(0.7);
    EXPECT_FALSE(roleEntry->IsGraphValid()) << "ran out under None";
    EXPECT_TRUE(roleStage->ActiveSelf()) << "hidden only after the show time";
    StepSeconds(0.35);
    EXPECT_TRUE(mainStage->ActiveSelf());
    EXPECT_FALSE(roleStage->ActiveSelf());
    EXPECT_FALSE(roleEntry->GetObject().ActiveSelf());
    EXPECT_TRUE(mainEntry->IsPlaying());
    EXPECT_EQ(mainEntry->speed, 1.0);
}

TEST_F(MainCityTimelineCtrlTest, CloseRoleUIWithoutShowRoleUIStillShowsTheMainScreenAgain) {
    auto& ctrl = Director();
    // One step only starts the main entry. The role entry has not been played when CloseRoleUI
    // reverses it.
    Step();
    ctrl.CloseRoleUI();
    EXPECT_EQ(roleEntry->speed, -1.0);
    StepSeconds(1.05);
    EXPECT_FALSE(roleStage->ActiveSelf());
    EXPECT_TRUE(mainStage->ActiveSelf());
    // Had the entry simply gone on from the first step, it would be past 1 s by now. A time below
    // 0.2 shows that it was restarted from its beginning when the wait ended.
    EXPECT_LT(mainEntry->Time(), 0.2) << "played forward again";
    EXPECT_EQ(mainEntry->speed, 1.0);
}

TEST_F(MainCityTimelineCtrlTest, DestroyedDuringAWaitItRunsNoCallbackAndLeavesTheObjects) {
    auto& ctrl = Director();
    StepSeconds(2.5);
    ctrl.ShowRoleUI();
    // 0.3 s falls inside the wait that ShowRoleUI began, and the 1.5 s after the destruction go
    // well beyond its end, so a callback that survived would have shown itself.
    StepSeconds(0.3);
    eng::Destroy(ctrl.GetObject());
    StepSeconds(1.5);
    EXPECT_TRUE(mainStage->ActiveSelf());
    EXPECT_FALSE(roleStage->ActiveSelf());
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "AfterMainUIHideAsync-------End--"));
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "ShowRoleUIImpl-------Start--"));
}

}  // namespace
