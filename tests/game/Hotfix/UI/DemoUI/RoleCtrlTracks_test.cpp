/*
 * Builds a timeline from JSON, plays it on one director object and checks the scale it writes and
 * the log lines its parts leave. Bindings link a track to an object by track name and references
 * resolve the names inside clip data, so both are filled before the graph is built. After that the
 * test moves the player to chosen times and steps once, because the written values are read after
 * a step.
 */
#include "Hotfix/UI/DemoUI/MainCity/RoleCtrlTracks.h"

#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "Hotfix/UI/DemoUI/MainCity/RoleUICtrl.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"
#include "support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;

// The timeline lasts 4 s but the scale clips only 2, which leaves room for a time such as 3 that
// is inside the timeline and outside the clip. The second scale track has no binding in the test,
// and its constant 5 would be easy to spot if it were written anywhere.
constexpr const char* kScale = R"({"duration": 4, "tracks": [
  {"type": "Marrowfen.Quillory.RoleCtrlTrackAsset", "name": "Scale", "clips": [
    {"start": 0, "duration": 2, "data": {"startScale": [1, 1, 1], "endScale": [3, 3, 3]}}]},
  {"type": "Marrowfen.Quillory.RoleCtrlTrackAsset", "name": "Unbound", "clips": [
    {"start": 0, "duration": 2, "data": {"startScale": [5, 5, 5], "endScale": [5, 5, 5]}}]},
  {"type": "Marrowfen.Quillory.RoleCtrlTrack", "name": "Roles", "clips": [
    {"start": 0, "duration": 4, "data": {"role": "Hero"}}]},
  {"type": "eng.MarkerTrack", "name": "Marks", "markers": [{"time": 0.5, "name": "Cue"}]}]})";

class RoleCtrlTracksTest : public EngineTest {
protected:
    RoleCtrlTracksTest() { RegisterHubTimelineTypes(engine().Types()); }
};

TEST_F(RoleCtrlTracksTest, TheScaleTrackWritesItsValueThenTheMixersWeightedSumAndLogsEachStep) {
    auto timeline = std::make_shared<eng::Timeline>();
    ASSERT_EQ(
        eng::ReadTimelineFields(engine().Types(), eng::OrderedJson::parse(kScale), timeline.get()),
        "");
    auto& target = world().CreateObject("Target");
    auto& object = world().CreateObject("Director");
    auto& receiver = object.AddComponent<RoleCtrlNotifyReceiver>();
    auto& role = object.AddComponent<RoleUICtrl>();
    auto& player = object.AddComponent<eng::TimelinePlayer>();
    player.bindings.push_back({"Scale", eng::Ref<eng::GameObject>(&target)});
    player.references.push_back({"Hero", eng::Ref<eng::GameObject>(&object), {}});
    player.SetAsset(timeline);
    // Building without playing separates the creation messages from those of the frames, which are
    // checked after the log is cleared.
    player.BuildGraph();
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Log, "-TimelineTest-RoleCtrlTrackAsset-CreateTrackMixer--"));
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Log, "-TimelineTest-RoleCtrlPlayableAsset-CreatePlayable--"));

    // The value is tested alone first, as a function of time and duration: 1.0 of 2.0 is half, so
    // 1 + (3 - 1) * 0.5 = 2, while 5.0 of 2.0 is held at the full end scale, 3.
    RoleCtrlPlayableBehaviour clip;
    clip.startScale = glm::vec3(1.f);
    clip.endScale = glm::vec3(3.f);
    EXPECT_EQ(clip.ValueAt(1.0, 2.0), glm::vec3(2.f));
    EXPECT_EQ(clip.ValueAt(5.0, 2.0), glm::vec3(3.f)) << "clamped";

    logs().messages.clear();
    player.Play();
    Step();
    // Halfway through the clip, with no other clip on the track, the mixed result equals the
    // clip's own value of 2.
    player.SetTime(1.0);
    Step();
    EXPECT_EQ(target.GetTransform().LocalScale(), glm::vec3(2.f));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log,
                                "-TimelineTest-RoleCtrlPlayableBehaviour-ProcessFrame--"));
    // After its clip the mixer writes a sum with nothing in: zero.
    player.SetTime(3.0);
    Step();
    EXPECT_EQ(target.GetTransform().LocalScale(), glm::vec3(0.f));
    // The director keeps its scale of 1, so the unbound track does not fall back to the object
    // that plays it.
    EXPECT_EQ(object.GetTransform().LocalScale(), glm::vec3(1.f))
        << "the unbound track writes nothing";

    // The marker reaches both receivers on a played step.
    logs().messages.clear();
    // The jump lands before the marker at 0.5, and the 0.2 s then played carry the time across it
    // to about 0.6. The marker is thus crossed by playback and not by SetTime.
    player.SetTime(0.4);
    Step();
    StepSeconds(0.2);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Log, "-TimelineTest-RoleCtrlNotifyReceiver-OnNotify--"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "-----OnNotify---"));
    role.OnNNN();
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "-----OnNNN0000---"));
    (void)receiver;
}

}  // namespace
