/*
 * Follows a timeline from its JSON to a player: the field check alone, the read into a Timeline,
 * the package build, and a load through the engine. The tests start from one valid document,
 * Stages(), and spoil or extend a place in it where they need to. Errors are compared together
 * with their JSON pointer, so a message has to lead to the exact field. The last two tests write
 * content files, build them and then load the asset, in that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/package_builder.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_player.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/engine/timeline/stage_track.h"

namespace {

using eng::OrderedJson;

// A stage track with one clip whose "data" (or the clip, or the track) a case replaces.
OrderedJson Stages() {
    // The cases address this by index: track 0 has the stage clips, 1 the markers and 2 the keys,
    // so a new track belongs at the end. Clip A sets loop and ends to values other than
    // StageClip's defaults, so a reader that skipped them would be noticed.
    return OrderedJson::parse(R"({"duration": 4, "tracks": [
      {"type": "Test.StageTrack", "name": "Stages", "clips": [
        {"start": 0, "duration": 2, "displayName": "A", "data": {"label": "A", "loop": true, "ends": "Loop"}},
        {"start": 2, "duration": 2, "data": {"label": "B", "next": 0}}]},
      {"type": "eng.MarkerTrack", "name": "Marks", "markers": [{"time": 1, "name": "m"}]},
      {"type": "eng.TransformTrack", "name": "Move", "clips": [
        {"start": 1, "duration": 2, "data": {"keys": [{"time": 0}, {"time": 2, "position": [1, 2, 3]}]}}]}]})");
}

class TimelineAsset : public PackageTest {
protected:
    // Runs before each test body, since the JSON names the test types and they are looked up in
    // this engine's registry.
    TimelineAsset() { stage_track::Register(engine().Types()); }
};

TEST_F(TimelineAsset, TheCheckRefusesWhatATimelineCannotHoldNamingThePointer) {
    struct Case {
        const char* name;
        const char* pointer;  // into Stages()
        OrderedJson value;
        // The full message, or empty when the change is to be accepted.
        const char* error;
    };
    // Limits differ by place: a marker is measured against the timeline, so 4.5 fails in a length
    // of 4, while key times count from the start of their clip, so 2.5 fails in the clip of length
    // 2 that starts at 1. Two keys at the same time pass; a step back in time is refused.
    const Case cases[] = {
        {"unknown track type", "/tracks/0/type", "Test.Nope",
         "/fields/tracks/0/type: unknown track type \"Test.Nope\""},
        {"a component is no track", "/tracks/0/type", "eng.TimelinePlayer",
         "/fields/tracks/0/type: unknown track type \"eng.TimelinePlayer\""},
        {"unknown clip field", "/tracks/0/clips/0/data/lable", "A",
         "/fields/tracks/0/clips/0/data/lable: unknown field"},
        {"wrong kind", "/tracks/0/clips/0/data/loop", 1,
         "/fields/tracks/0/clips/0/data/loop: expected a bool"},
        {"unknown member", "/tracks/0/clips/0/data/ends", "Sometimes",
         "/fields/tracks/0/clips/0/data/ends: eng.TimelineExtrapolation has no member "
         "\"Sometimes\""},
        {"negative start", "/tracks/0/clips/1/start", -1,
         "/fields/tracks/0/clips/1/start: negative start -1"},
        {"zero duration", "/tracks/0/clips/1/duration", 0,
         "/fields/tracks/0/clips/1/duration: a duration of 0 or less (0)"},
        {"negative duration", "/tracks/0/clips/0/duration", -2,
         "/fields/tracks/0/clips/0/duration: a duration of 0 or less (-2)"},
        {"unknown clip key", "/tracks/0/clips/0/speed", 2,
         "/fields/tracks/0/clips/0/speed: unknown field"},
        {"unknown track field", "/tracks/1/colour", "red",
         "/fields/tracks/1/colour: unknown field"},
        {"wrong track field", "/tracks/1/markers", 3, "/fields/tracks/1/markers: expected a list"},
        {"timeline of no length", "/duration", 0, "/fields/duration: a duration of 0 or less (0)"},
        {"unknown timeline field", "/speed", 1, "/fields/speed: unknown field"},
        {"marker past the end", "/tracks/1/markers/0/time", 4.5,
         "/fields/tracks/1/markers/0/time: 4.5 is outside the timeline (0 to 4)"},
        {"marker before the start", "/tracks/1/markers/0/time", -0.5,
         "/fields/tracks/1/markers/0/time: -0.5 is outside the timeline (0 to 4)"},
        {"equal key times are in order", "/tracks/2/clips/0/data/keys/1/time", 0.0, ""},
        {"keys out of order", "/tracks/2/clips/0/data/keys",
         OrderedJson::parse(R"([{"time": 1.5}, {"time": 1}])"),
         "/fields/tracks/2/clips/0/data/keys/1/time: keys are not in ascending time (1 after "
         "1.5)"},
        {"key past the clip", "/tracks/2/clips/0/data/keys/1/time", 2.5,
         "/fields/tracks/2/clips/0/data/keys/1/time: 2.5 is outside the clip (0 to 2)"},
    };
    // The untouched document has to pass first, or the errors below could not be put down to the
    // change.
    EXPECT_EQ(eng::CheckTimelineFields(engine().Types(), Stages()), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each round keeps one case's change out of the next.
        OrderedJson fields = Stages();
        // Assigning through a pointer adds the member when it is absent, which is how the unknown
        // field cases come about; the other cases overwrite a value.
        fields[OrderedJson::json_pointer(c.pointer)] = c.value;
        EXPECT_EQ(eng::CheckTimelineFields(engine().Types(), fields), c.error);
    }
}

TEST_F(TimelineAsset, AMissingDurationDefaultsToTheEndOfTheLastClip) {
    OrderedJson fields = Stages();
    fields.erase("duration");
    // Ends at 5 + 1.5 = 6.5, while the other clips end at 4 or before, so the missing duration has
    // to come out as 6.5.
    fields["tracks"][0]["clips"].push_back(
        OrderedJson::parse(R"({"start": 5, "duration": 1.5, "data": {"label": "C"}})"));
    eng::Timeline timeline;
    EXPECT_EQ(eng::ReadTimelineFields(engine().Types(), fields, &timeline), "");
    EXPECT_DOUBLE_EQ(timeline.Duration(), 6.5);
    ASSERT_EQ(timeline.tracks.size(), 3u);
    EXPECT_EQ(timeline.tracks[0]->clips[0].displayName, "A");
    // The track holds its clip data as the base type, so the cast also proves that a StageClip was
    // created.
    const auto* clip =
        dynamic_cast<const stage_track::StageClip*>(timeline.tracks[0]->clips[0].data.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->loop);
    EXPECT_EQ(clip->ends, eng::TimelineExtrapolation::Loop);
}

// Builds the content three times: with a bad timeline, then with a good one and a scene that binds
// a known track, then with that track's name misspelt.
TEST_F(TimelineAsset, ThePackageBuildNamesTheFileAndPointerOfABadTimelineOrBinding) {
    auto bad = Stages();
    bad["tracks"][0]["clips"][1]["start"] = -3;
    content.Write("Bundles/Timelines/Bad.asset.json",
                  OrderedJson{{"type", "eng.Timeline"}, {"fields", bad}}.dump(2));
    eng::PackageBuildOptions options{content.Content(), {}};
    // The lambda uses this fixture's engine, so the options must not outlive the fixture.
    options.dataChecks["eng.Timeline"] = [this](const OrderedJson& fields) {
        return eng::CheckTimelineFields(engine().Types(), fields);
    };
    options.componentChecks["eng.TimelinePlayer"] = &eng::CheckTimelinePlayerFields;
    auto result = eng::BuildPackage(options);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              (content.Content() / "Bundles/Timelines/Bad.asset.json").generic_string() +
                  ": /fields/tracks/0/clips/1/start: negative start -3");

    // Removed so that the next build no longer stops at this file.
    content.Remove("Bundles/Timelines/Bad.asset.json");
    content.Write("Bundles/Timelines/Good.asset.json",
                  OrderedJson{{"type", "eng.Timeline"}, {"fields", Stages()}}.dump(2));
    // The doubled braces are fmt's escape for literal ones; the single pair takes the track name
    // of the second binding.
    const auto scene = [](const char* track) {
        return fmt::format(R"({{"objects": [{{"id": 1, "name": "Root", "children": [
          {{"id": 2, "name": "Cam"}},
          {{"id": 3, "name": "Director", "components": [{{"id": 4, "type": "eng.TimelinePlayer",
            "fields": {{"timeline": {{"asset": "Good"}},
                        "bindings": [{{"track": "Move", "object": {{"ref": 2}}}},
                                     {{"track": "{}", "object": {{"ref": 2}}}}]}}}}]}}]}}]}})",
                           track);
    };
    content.Write("Bundles/Scenes/Scene_T.scene.json", scene("Stages"));
    result = eng::BuildPackage(options);
    ASSERT_TRUE(result.ok) << result.error;
    content.Write("Bundles/Scenes/Scene_T.scene.json", scene("Stagez"));
    result = eng::BuildPackage(options);
    ASSERT_FALSE(result.ok);
    // Counted from zero: Director is child 1 of Root, the player is its component 0 and the second
    // binding has index 1.
    EXPECT_EQ(result.error,
              (content.Content() / "Bundles/Scenes/Scene_T.scene.json").generic_string() +
                  ": /objects/0/children/1/components/0/fields/bindings/1/track: no track "
                  "\"Stagez\" in timeline \"Good\"");
}

TEST_F(TimelineAsset, ATemplatesPlayerBuildsItsBoundGraphOnWakeAndCopiesKeepIt) {
    content.Write("Bundles/Timelines/Intro.asset.json",
                  OrderedJson{{"type", "eng.Timeline"}, {"fields", Stages()}}.dump(2));
    // The binding names the child by its id in this file, 4; after instantiation it has to point
    // at the live child.
    content.Write("Bundles/Prefabs/Director.template.json",
                  R"({"objects": [{"id": 1, "name": "Director",
      "components": [{"id": 2, "type": "Test.Recorder"},
        {"id": 3, "type": "eng.TimelinePlayer", "fields": {"timeline": {"asset": "Intro"},
          "extrapolation": "Loop", "speed": -1, "time": 3,
          "bindings": [{"track": "Move", "object": {"ref": 4}}]}}],
      "children": [{"id": 4, "name": "Moved"}]}]})");
    BuildContent();
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync("Director");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
    eng::GameObject* director = handle->Instantiate();
    ASSERT_NE(director, nullptr);
    auto* player = director->GetComponent<eng::TimelinePlayer>();
    ASSERT_NE(player, nullptr);
    // Built at wake, before any frame ran.
    EXPECT_TRUE(player->IsGraphValid());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->extrapolation, eng::TimelineExtrapolation::Loop);
    EXPECT_DOUBLE_EQ(player->speed, -1.0);
    EXPECT_DOUBLE_EQ(player->Time(), 3.0);
    // Asserted before index 2 is used below, which is the Move track, the third in Stages().
    ASSERT_EQ(player->Graph()->Tracks().size(), 3u);
    EXPECT_EQ(player->Graph()->Tracks()[2].bound.Get(),
              &director->GetTransform().GetChild(0)->GetObject());

    eng::GameObject* copy = eng::Instantiate(*director);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<eng::TimelinePlayer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Asset(), player->Asset());
    ASSERT_EQ(copied->bindings.size(), 1u);
    // The copy must point at its own child, not at the child of the object it was copied from; the
    // asset, by contrast, is shared.
    EXPECT_EQ(copied->bindings[0].object.Get(), &copy->GetTransform().GetChild(0)->GetObject());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(TimelineAsset, ATimelineThatDoesNotReadFailsItsLoadNamingTheField) {
    auto fields = Stages();
    fields["tracks"][0]["clips"][0]["data"]["loop"] = "yes";
    content.Write("Bundles/Timelines/Broken.asset.json",
                  OrderedJson{{"type", "eng.Timeline"}, {"fields", fields}}.dump(2));
    BuildContent();  // the engine alone does not check timelines
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync("Broken");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_FALSE(handle->Succeeded());
    // Just the tail of the message is matched, so the text in front of it may vary.
    EXPECT_NE(handle->LastError().find("/0/clips/0/data/loop: expected a bool"), std::string::npos)
        << handle->LastError();
}

}  // namespace
