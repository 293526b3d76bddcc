// The game's checks reach the package build: timelines read with the game's registered types,
// noise profiles and the timeline players' bindings of scene data.
#include "content_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/json_text.h"
#include "engine/assets/package_builder.h"
#include "engine/core/type_registry.h"
#include "register_game_types.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

using eng::OrderedJson;

// A timeline that passes the checks. It is 4 long, with one clip over 0 to 2 whose keys sit
// exactly on its two ends, so moving the second key to 2.5 puts it outside.
constexpr const char* kTimeline = R"({"type": "eng.Timeline", "fields": {"duration": 4, "tracks": [
  {"type": "eng.TransformTrack", "name": "Move", "clips": [
    {"start": 0, "duration": 2, "data": {"keys": [{"time": 0}, {"time": 2, "position": [0, 1, 0]}]}}]},
  {"type": "eng.MarkerTrack", "name": "Marks", "markers": [{"time": 3, "name": "m"}]}]}})";

// The player names its timeline by the address "Hub" and binds the track "Move" that kTimeline
// has; one case renames that track to "Backdrop", which is an object here and no track.
constexpr const char* kScene = R"({"objects": [{"id": 1, "name": "Director", "components": [
  {"id": 2, "type": "eng.TimelinePlayer", "fields": {"timeline": {"asset": "Hub"},
    "bindings": [{"track": "Move", "object": {"ref": 3}}]}}],
  "children": [{"id": 3, "name": "Backdrop"}]}]})";

constexpr const char* kShake = R"({"type": "eng.NoiseProfile", "fields": {
  "positionAmplitude": [0.5, 0.5, 0.3], "positionFrequency": [7, 9, 5], "positionPhase": [0.1, 0.4, 0.7],
  "rotationAmplitude": [1.5, 1.5, 2], "rotationFrequency": [6, 8, 4], "rotationPhase": [0.2, 0.6, 0.9]}})";

// Each case builds good content, changes one value in one file and builds again, so the refusal
// and its message can come from that value alone.
TEST(GameContentChecks, RefuseABadTimelineNoiseProfileOrBindingNamingFileAndPointer) {
    eng::TypeRegistry types;
    RegisterGameTypes(types);
    struct Case {
        const char* name;
        const char* file;
        const char* pointer;
        OrderedJson value;
        const char* error;
    };
    // The pointers are JSON pointers with array positions from zero: /fields/rotationAmplitude/2
    // is the third entry of kShake's list, turned from 2 to -2.
    const Case cases[] = {
        {"unknown track type", "Bundles/Timelines/Hub.asset.json", "/fields/tracks/0/type",
         "Marrowfen.Quillory.NoSuchTrack",
         "/fields/tracks/0/type: unknown track type \"Marrowfen.Quillory.NoSuchTrack\""},
        {"key outside its clip", "Bundles/Timelines/Hub.asset.json",
         "/fields/tracks/0/clips/0/data/keys/1/time", 2.5,
         "/fields/tracks/0/clips/0/data/keys/1/time: 2.5 is outside the clip (0 to 2)"},
        {"negative amplitude", "Bundles/Cameras/CombatShake.asset.json",
         "/fields/rotationAmplitude/2", -2, "/fields/rotationAmplitude/2: negative amplitude -2"},
        {"binding without its track", "Bundles/Scenes/Scene_Hub.scene.json",
         "/objects/0/components/0/fields/bindings/0/track", "Backdrop",
         "/objects/0/components/0/fields/bindings/0/track: no track \"Backdrop\" in timeline "
         "\"Hub\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFolder content;
        OrderedJson files[] = {OrderedJson::parse(kTimeline), OrderedJson::parse(kShake),
                               OrderedJson::parse(kScene)};
        const char* names[] = {"Bundles/Timelines/Hub.asset.json",
                               "Bundles/Cameras/CombatShake.asset.json",
                               "Bundles/Scenes/Scene_Hub.scene.json"};
        for (int i = 0; i < 3; ++i)
            content.Write(names[i], files[i].dump(2));
        eng::PackageBuildOptions options{content.Content(), {}};
        AddGameDataChecks(options, types);
        auto result = eng::BuildPackage(options);
        // The untouched content has to build first; otherwise the failure expected below would
        // prove nothing about the edit.
        ASSERT_TRUE(result.ok) << result.error;

        for (int i = 0; i < 3; ++i)
            if (std::string(names[i]) == c.file) {
                // Assigning through the pointer replaces the value already at that place and
                // leaves the rest of the document as it was.
                files[i][OrderedJson::json_pointer(c.pointer)] = c.value;
                content.Write(names[i], files[i].dump(2));
            }
        result = eng::BuildPackage(options);
        ASSERT_FALSE(result.ok);
        // generic_string gives the path with forward slashes on every platform, and c.error starts
        // with the same pointer the case edited.
        EXPECT_EQ(result.error, (content.Content() / c.file).generic_string() + ": " + c.error);
    }
}

}  // namespace
