/*
 * Runs the camera, screen flow and 3D role holders beside a real timeline player and checks where
 * time goes when a clip ends or a game event arrives. A test parses a JSON timeline, puts the
 * player and a holder on one object, builds the graph and then steps frames. Most tests let a
 * short start wait pass first, because a camera clip that ends before it moves nothing. Events
 * travel through the shared event center, where the fixture listens too and records the role
 * screen's enter and leave events in order. Clips on a control track lie end to end, so the time
 * after a jump tells which clip was chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"
#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/delegate.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"
#include "support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using Marrowfen::Quillory::EventId;

// The main city loop covers 1 to 3 and the role entry begins exactly at 3, so crossing 3.0 either
// wraps to 1.0 or runs on into the role stage.
constexpr const char* kCamera = R"({"tracks": [
  {"type": "Marrowfen.Quillory.MainCityCameraControlTrack", "name": "Camera", "clips": [
    {"start": 0, "duration": 1, "data": {"stage": "MainCity", "action": "Enter", "label": "MainCityEnter"}},
    {"start": 1, "duration": 2, "data": {"stage": "MainCity", "action": "Loop", "label": "MainCityLoop"}},
    {"start": 3, "duration": 1, "data": {"stage": "RoleUI", "action": "Enter", "label": "RoleUIEnter"}},
    {"start": 4, "duration": 2, "data": {"stage": "RoleUI", "action": "Loop", "label": "RoleUILoop"}}]}]})";

// Each screen has an entry of one second followed by a loop of four. The second track has no
// control data and is there for the muting test, which finds it at index 1.
constexpr const char* kProcess = R"({"tracks": [
  {"type": "Marrowfen.Quillory.MainCityProcessControlTrack", "name": "Flow", "clips": [
    {"start": 0, "duration": 1, "data": {"action": "OpenUI", "label": "MainCity", "uiTypeName": "MainCity"}},
    {"start": 1, "duration": 4, "data": {"action": "Loop", "label": "MainCityLoop"}},
    {"start": 5, "duration": 1, "data": {"action": "OpenUI", "label": "Role", "uiTypeName": "Role"}},
    {"start": 6, "duration": 4, "data": {"action": "Loop", "label": "RoleLoop"}}]},
  {"type": "eng.TimelineTrack", "name": "主界面轨道", "clips": [{"start": 0, "duration": 10}]}]})";

// The last clip repeats role 1001 with RoleUIEnter from the clip at 2, which makes one duplicate
// key. Role 1002 has a single clip, at 4.
constexpr const char* kRole = R"({"tracks": [
  {"type": "Marrowfen.Quillory.Role3DUIControlTrack", "name": "Role", "clips": [
    {"start": 0, "duration": 1, "data": {"action": "MainCityEnter", "roleId": 1001}},
    {"start": 1, "duration": 1, "data": {"action": "MainCityLoop", "roleId": 1001}},
    {"start": 2, "duration": 1, "data": {"action": "RoleUIEnter", "roleId": 1001}},
    {"start": 3, "duration": 1, "data": {"action": "RoleUILoop", "roleId": 1001}},
    {"start": 4, "duration": 1, "data": {"action": "RoleUIEnter", "roleId": 1002}},
    {"start": 5, "duration": 1, "data": {"action": "RoleUIEnter", "roleId": 1001}}]}]})";

class HubTimelineTracks : public EngineTest {
protected:
    // Types are registered before a test parses its JSON, which names the tracks by type string.
    // The two listeners push 23 for entering the role screen and 24 for leaving it.
    HubTimelineTracks() {
        RegisterHubTimelineTypes(engine().Types());
        auto& events = GameBase::EventCenter::Instance();
        events.AddListener<>(EventId::OnEnterRoleUI,
                             eng::Delegate<void()>(this, "enter", [this] { sent.push_back(23); }));
        events.AddListener<>(EventId::OnReturnMainCityFromRoleUI,
                             eng::Delegate<void()>(this, "leave", [this] { sent.push_back(24); }));
    }
    // The event center is a singleton and outlives the test, while the listeners capture this
    // fixture, so they have to go here. Removal is by event id and therefore also drops listeners
    // that holders added under these ids.
    ~HubTimelineTracks() override {
        auto& events = GameBase::EventCenter::Instance();
        for (int id : {EventId::OnRoleSelectChagned_0i, EventId::OnEnterRoleUI,
                       EventId::OnReturnMainCityFromRoleUI})
            events.RemoveAllListener(id);
    }

    std::shared_ptr<const eng::Timeline> Asset(const char* json) {
        auto timeline = std::make_shared<eng::Timeline>();
        // A non-empty result is the read error. EXPECT is used because ASSERT cannot return from a
        // function that has a return value.
        EXPECT_EQ(eng::ReadTimelineFields(engine().Types(), eng::OrderedJson::parse(json),
                                          timeline.get()),
                  "");
        return timeline;
    }

    // A player of the asset with its holder beside it, the graph built and the holder ready.
    template <class Holder>
    Holder& Make(const char* json, bool ready = true) {
        // The asset is set and the holder added before BuildGraph, so the build finds both in
        // place. With ready false the start wait has not passed yet, and the caller can still set
        // fields that the start reads.
        auto& object = world().CreateObject("Timeline");
        player = &object.AddComponent<eng::TimelinePlayer>();
        player->SetAsset(Asset(json));
        auto& holder = object.AddComponent<Holder>();
        player->BuildGraph();
        if (ready)
            StepSeconds(0.15);
        return holder;
    }

    // Compares with the names the player reports, which for these tracks are the label or a
    // composed display name, not the track name in the JSON.
    bool In(const std::string& clip) const {
        const auto clips = player->ClipsIn();
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }

    // Steps until the time passes `t` in the player's direction (at most 10 s).
    void StepPast(double t) {
        // A wrap counts as passing: going forward from 2.95 with t at 3.0, a loop puts the time
        // near 1.0, and now < before ends the wait. Running out of steps returns silently, so the
        // caller's next check has to notice it.
        for (int i = 0; i < 700; ++i) {
            const double before = player->Time();
            Step();
            const double now = player->Time();
            if ((player->speed > 0 && before < t && (now >= t || now < before)) ||
                (player->speed < 0 && before > t && (now <= t || now > before)))
                return;
        }
    }

    // Points at the player of the latest Make; a second call in the same test replaces it.
    eng::TimelinePlayer* player = nullptr;
    std::vector<int> sent;
};

TEST_F(HubTimelineTracks, ALoopClipAtItsEndRestartsAtItsStartForwardAndAtItsEndBackward) {
    auto& holder = Make<MainCityCameraControlTimelineHolder>(kCamera);
    EXPECT_TRUE(holder.isInited);
    player->SetTime(2.95);
    player->Play();
    StepPast(3.0);
    // The time lands at the loop's start plus at most a small step, not back at 0 where the entry
    // lies.
    EXPECT_GE(player->Time(), 1.0);
    EXPECT_LT(player->Time(), 1.1);
    EXPECT_TRUE(In("MainCityLoop"));

    // The mirror case: running backward over the loop's start at 1.0 must land just under its end
    // at 3.0 with the speed still negative.
    player->speed = -1.0;
    player->SetTime(1.05);
    Step();
    StepPast(1.0);
    EXPECT_LE(player->Time(), 3.0);
    EXPECT_GT(player->Time(), 2.9);
    EXPECT_EQ(player->speed, -1.0);
    EXPECT_TRUE(In("MainCityLoop"));

    // Asked to move: the loop lets the timeline run on into the role stage.
    holder.forbidLoop = true;
    // The backward part left the speed at -1, so it is turned forward again before the end at 3.0
    // is crossed.
    player->speed = 1.0;
    player->SetTime(2.95);
    Step();
    StepPast(3.0);
    EXPECT_TRUE(In("RoleUIEnter"));
    StepPast(4.0);
    EXPECT_FALSE(holder.forbidLoop) << "the entry's end clears it";
}

TEST_F(HubTimelineTracks, ClipEndsBeforeTheStartWaitDoNothing) {
    auto& holder = Make<MainCityCameraControlTimelineHolder>(kCamera, false);
    // Three steps from 2.99 cross the loop's end. In the ready case that would wrap to 1.0, but
    // here isInited is still false and the time simply runs on.
    player->SetTime(2.99);
    player->Play();
    Step(3);
    EXPECT_FALSE(holder.isInited);
    EXPECT_GT(player->Time(), 3.0);
    EXPECT_TRUE(In("RoleUIEnter"));
}

TEST_F(HubTimelineTracks, TheCameraHearsTheRoleScreensEventsAndPlaysWithoutItsPlayerNowhere) {
    auto& holder = Make<MainCityCameraControlTimelineHolder>(kCamera);
    auto& events = GameBase::EventCenter::Instance();
    events.SendEvent<int>(EventId::OnRoleSelectChagned_0i, 1003);
    EXPECT_TRUE(holder.forbidLoop);
    // The flag is cleared by hand between events so that each check proves the event just sent has
    // set it.
    holder.forbidLoop = false;
    events.SendEvent<>(EventId::OnEnterRoleUI);
    EXPECT_TRUE(holder.forbidLoop);
    EXPECT_EQ(holder.curStage, CameraControlStage::RoleUI);
    holder.forbidLoop = false;
    // Make never starts the player, and neither the role change nor entering the role screen did;
    // only the return event below starts it.
    EXPECT_FALSE(player->IsPlaying());
    events.SendEvent<>(EventId::OnReturnMainCityFromRoleUI);
    EXPECT_TRUE(holder.forbidLoop);
    EXPECT_TRUE(player->IsPlaying());

    // An unregistered key answers false and leaves time and speed.
    player->speed = -1.0;
    player->SetTime(2.5);
    // The camera clips carry no role id and are found under 0, so 7 matches no key.
    EXPECT_FALSE(holder.JumpClip(7, CameraControlStage::MainCity, CameraControlAction::Loop, true));
    EXPECT_EQ(player->Time(), 2.5);
    EXPECT_EQ(player->speed, -1.0);
    EXPECT_TRUE(holder.JumpClip(0, CameraControlStage::RoleUI, CameraControlAction::Enter, true));
    // The RoleUI entry is the third clip, which starts at 3.
    EXPECT_EQ(player->Time(), 3.0);

    // Without its player a holder only sets its flags.
    player->Stop();
    // The release empties the clip tables and lets go of the player, but the event listeners stay,
    // which is why the next event still sets forbidLoop. The JumpClip call that succeeded above
    // now answers false.
    holder.ReleaseTimelineData();
    holder.forbidLoop = false;
    events.SendEvent<>(EventId::OnReturnMainCityFromRoleUI);
    EXPECT_TRUE(holder.forbidLoop);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(holder.JumpClip(0, CameraControlStage::RoleUI, CameraControlAction::Enter, true));
    EXPECT_TRUE(holder.clipStartTimeDic->empty());
}

TEST_F(HubTimelineTracks, TheScreenFlowEntersAndLeavesTheRoleScreenThroughTheEntriesPlayedBack) {
    auto& holder = Make<MainCityProcessControlTimelineHolder>(kProcess, false);
    // Has to be set before the start wait ends, because the start action reads it; hence the
    // holder is made with ready false.
    holder.StartOpenUIName = UITypeName::MainCity;
    StepSeconds(0.15);
    // The start action: the first opening plays forward from the main screen's entry.
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(holder.curUIName, UITypeName::MainCity);
    EXPECT_EQ(player->speed, 1.0);
    // Long enough to finish the entry from 0 to 1 and be inside the loop, which begins at 1.
    StepSeconds(1.2);
    EXPECT_TRUE(In("MainCityLoop"));
    EXPECT_FALSE(holder.forbidLoop);
    StepPast(5.0);
    EXPECT_TRUE(In("MainCityLoop")) << "the loop holds the main screen";

    // Leaving a screen plays its entry backward. The target waits in nextUIName until that entry
    // reaches its start, and only then does curUIName change and the time jump to the new screen's
    // entry at 5, forward.
    holder.OpenUI(UITypeName::Role);
    EXPECT_EQ(player->speed, -1.0);
    EXPECT_EQ(holder.nextUIName, UITypeName::Role);
    StepSeconds(1.2);
    EXPECT_EQ(holder.curUIName, UITypeName::Role);
    EXPECT_EQ(player->speed, 1.0);
    EXPECT_EQ(sent, std::vector<int>{23});
    StepSeconds(1.0);
    EXPECT_TRUE(In("RoleLoop"));

    holder.OpenUI(UITypeName::MainCity);
    bool loopSeen = false;
    // The role entry plays back from 6 to 5, and just below 5 lies the main city loop. Watching
    // every frame shows that the jump to the main entry happens before that loop is ever
    // evaluated. The loop stops at the second event or after 200 steps.
    for (int i = 0; i < 200 && sent.size() < 2; ++i) {
        Step();
        loopSeen = loopSeen || In("MainCityLoop");
    }
    EXPECT_EQ(sent, (std::vector<int>{23, 24}));
    EXPECT_FALSE(loopSeen) << "the jump re-targets the evaluation that would start the loop";
    EXPECT_EQ(holder.curUIName, UITypeName::MainCity);
    EXPECT_LT(player->Time(), 1.0);
    StepSeconds(0.5);
    EXPECT_EQ(sent.size(), 2u) << "each once";
}

TEST_F(HubTimelineTracks, PlayBackMutesTheMainScreenTrackRebuildsAndEvaluates) {
    auto& holder = Make<MainCityProcessControlTimelineHolder>(kProcess);
    EXPECT_EQ(holder.uiTypeNameLabelDic.at(UITypeName::Role), "Role");
    holder.PlayBack();
    const auto tracks = player->OutputTracks();
    // ASSERT, because the indexes below need both tracks.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_FALSE(tracks[0].muted);
    EXPECT_TRUE(tracks[1].muted);
    EXPECT_TRUE(player->IsGraphValid());
    EXPECT_TRUE(In("MainCity")) << "evaluated at its time";
}

TEST_F(HubTimelineTracks, TheThreeDRoleMapsRolesNamesItsClipsAndLogsRepeatedKeysOnEveryBuild) {
    // Some roles borrow another's model: 1005 and 1007 show 1001, and 1006 shows 1002.
    for (auto [role, shown] : std::vector<std::pair<int, int>>{
             {1001, 1001}, {1004, 1004}, {1005, 1001}, {1007, 1001}, {1006, 1002}})
        EXPECT_EQ(Role3DUIControlTimelineHolder::ShownRole(role), shown) << role;

    auto& holder = Make<Role3DUIControlTimelineHolder>(kRole);
    // A key is the role id times 100 plus the action, so role 1001 with RoleUIEnter, action 3,
    // gives 100103. The clip at 2 comes first and keeps the key; the repeat at 5 is only logged.
    const int key = 1001 * 100 + 3;
    EXPECT_EQ(holder.clipStartTimeDic->at(key), 2.0) << "the first clip's times";
    EXPECT_EQ(holder.clipEndTimeDic->at(key), 3.0);
    // One repeated key, logged once for the start table and once for the end table.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 2);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Error, "--Error--AddClipTimeStartTime重复了-1001===3"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--Error--AddClipTimeEndTime重复了-1001===3"));
    player->RebuildGraph();
    // A rebuild does not empty the tables, so all six clips now collide in both of them, which
    // adds 12.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 2 + 12) << "every clip, both tables";

    player->SetTime(0.5);
    player->Evaluate();
    EXPECT_TRUE(In("1001进入主界面"));
    EXPECT_EQ(Role3DUIControlTimelineHolder::DisplayName(
                  Role3DUIControlTimelineHolder::ShowType::RoleUILoop, 1003),
              "1003角色界面循环");
    EXPECT_EQ(Role3DUIControlTimelineHolder::DisplayName(
                  Role3DUIControlTimelineHolder::ShowType::None, 1003),
              "节点无效");

    // A role change shows that role's entry into the role screen, forward.
    GameBase::EventCenter::Instance().SendEvent<int>(EventId::OnRoleSelectChagned_0i, 1006);
    EXPECT_TRUE(holder.forbidLoop);
    EXPECT_TRUE(player->IsPlaying());
    // Role 1006 is shown as 1002, whose RoleUIEnter clip starts at 4.
    EXPECT_EQ(player->Time(), 4.0);
    EXPECT_EQ(player->speed, 1.0);
}

TEST_F(HubTimelineTracks, ADestroyedHolderHearsNoMoreEvents) {
    auto& camera = Make<MainCityCameraControlTimelineHolder>(kCamera);
    auto& cameraObject = camera.GetObject();
    auto& role = Make<Role3DUIControlTimelineHolder>(kRole);
    eng::Destroy(cameraObject);
    eng::Destroy(role.GetObject());
    // A frame passes so that the destruction is carried out before the events are sent.
    Step();
    // Dangling handlers would run on freed holders here.
    auto& events = GameBase::EventCenter::Instance();
    events.SendEvent<int>(EventId::OnRoleSelectChagned_0i, 1001);
    events.SendEvent<>(EventId::OnReturnMainCityFromRoleUI);
    // Only the fixture's own listener answers, and it has none for the role change, so a single 24
    // is recorded.
    EXPECT_EQ(sent, std::vector<int>{24});
}

}  // namespace
