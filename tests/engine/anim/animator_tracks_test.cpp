/*
 * Checks that clip tracks write their curve values to the properties of scene objects, and that
 * faulty tracks are reported. A track finds its object by a path from the animator's object, where
 * the empty path is that object itself. The fixture builds a root with an "Icon" child and plays
 * one graph on it, after which the tests read the transform, rect box and image back. When several
 * sources write one property in a frame, the last writer decides the visible value, which the
 * tween and layer tests rely on. The final test needs no engine, as it only parses clip text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "tests/support/anim_graphs.h"
#include "tests/support/engine_fixture.h"

namespace {

// Straight lines over one second (Hermite tangents equal to the slope).
constexpr const char* kMoves = R"({"length": 1, "tracks": [
  {"path": "", "property": "scale", "curve": {"keys": [
     {"time": 0, "value": 1, "outTangent": 1}, {"time": 1, "value": 2, "inTangent": 1}]}},
  {"path": "Icon", "property": "rotationZ", "curve": {"keys": [
     {"time": 0, "value": 0, "outTangent": 90}, {"time": 1, "value": 90, "inTangent": 90}]}},
  {"path": "Icon", "property": "anchoredX", "curve": {"keys": [
     {"time": 0, "value": 0, "outTangent": 100}, {"time": 1, "value": 100, "inTangent": 100}]}},
  {"path": "Icon", "property": "alpha", "curve": {"keys": [
     {"time": 0, "value": 1, "outTangent": -1}, {"time": 1, "value": 0, "inTangent": -1}]}}]})";

// Its clips "Two" and "Three" hold constant scales, so the value found on the root tells which
// clip wrote it last.
class AnimatorTracksTest : public EngineTest {
protected:
    AnimatorTracksTest() {
        library.AddClip("Moves", kMoves);
        // A single key makes the curve constant, so the scale is 2 at whatever time the clip is
        // read.
        library.AddClip("Two", R"({"length": 1, "loop": true, "tracks": [
          {"property": "scale", "curve": {"keys": [{"time": 0, "value": 2}]}}]})");
        library.AddClip("Three", R"({"length": 1, "loop": true, "tracks": [
          {"property": "scale", "curve": {"keys": [{"time": 0, "value": 3}]}}]})");
        // Track 0 names an absent child, track 1 asks for alpha on a root without a graphic, and
        // track 2 is good. The good one comes last to show that the faulty ones before it do not
        // stop the clip.
        library.AddClip("Broken", R"({"length": 1, "tracks": [
          {"path": "Missing", "property": "scale", "curve": {"keys": [{"time": 0, "value": 5}]}},
          {"path": "", "property": "alpha", "curve": {"keys": [{"time": 0, "value": 0.5}]}},
          {"path": "Icon", "property": "scaleY", "curve": {"keys": [{"time": 0, "value": 4}]}}]})");
    }

    // An object "root" with a child "Icon" (a rect box and an image) and an animator on root.
    eng::Animator& Make(const std::string& graph) {
        root = &world().CreateObject("root");
        icon = &world().CreateObject("Icon", &root->GetTransform());
        // Only the image is added by hand, yet the anchoredX check also reads a rect box from this
        // object.
        icon->AddComponent<eng::ui::Image>();
        auto& animator = root->AddComponent<eng::Animator>();
        animator.SetGraph(library.Graph(graph));
        return animator;
    }

    // Pastes the clip name into the JSON text without escaping, so it must hold no quotes or
    // backslashes.
    static std::string OneState(const char* clip) {
        return std::string(R"({"layers": [{"name": "Base", "defaultState": "S",
                                "states": [{"name": "S", "clip": ")") +
               clip + R"("}]}]})";
    }

    eng::testing::AnimLibrary library;
    eng::GameObject* root = nullptr;
    eng::GameObject* icon = nullptr;
};

TEST_F(AnimatorTracksTest, AClipWritesScaleRotationAnchoredXAndAlphaAlongItsCurves) {
    auto& a = Make(OneState("Moves"));
    // A quarter of each line: scale 1 + 0.25, rotation 90 * 0.25 = 22.5, anchored x 100 * 0.25 =
    // 25 and alpha 1 - 0.25 = 0.75.
    a.Evaluate(0.25);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 1.25f);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().z, 1.25f) << "uniform";
    EXPECT_NEAR(icon->GetTransform().LocalEulerAngles().z, 22.5f, 1e-3f);
    EXPECT_FLOAT_EQ(icon->GetComponent<eng::ui::RectBox>()->AnchoredPosition().x, 25.f);
    EXPECT_FLOAT_EQ(icon->GetComponent<eng::ui::Image>()->GetColor().a, 0.75f);
    // Runs far past the 1-s clip, which does not loop, so the values stay those of the last keys.
    a.Evaluate(5.0);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 2.f) << "held at the clip's end";
    EXPECT_FLOAT_EQ(icon->GetComponent<eng::ui::Image>()->GetColor().a, 0.f);
}

TEST_F(AnimatorTracksTest, TheFramesAnimatorPhaseOverridesATweenOfTheSameProperty) {
    Make(OneState("Two"));
    auto tween = eng::TweenScale(root->GetTransform(), 10.f, 1.f);
    Step(3);
    // The tween must still be running, or finding the animator's scale of 2 would prove nothing
    // about which one wins.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(2.f));
}

TEST_F(AnimatorTracksTest, ALaterLayerWinsWhileItWeighsAnything) {
    auto& a = Make(R"({"layers": [
      {"name": "Base", "defaultState": "S", "states": [{"name": "S", "clip": "Two"}]},
      {"name": "Top", "weight": 1, "defaultState": "S", "states": [{"name": "S", "clip": "Three"}]}]})");
    a.Evaluate(0.1);
    EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(3.f));
    // At weight 0 the top layer stops writing, and the base layer's 2 shows again in the next
    // evaluation.
    a.SetLayerWeight(1, 0.f);
    a.Evaluate(0.1);
    EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(2.f));
}

TEST_F(AnimatorTracksTest, ATrackWhoseObjectOrPropertyIsMissingWarnsOnceAndWritesNothing) {
    auto& a = Make(OneState("Broken"));
    // Several evaluations, so that a warning repeated in each of them would give ten instead of
    // two.
    for (int i = 0; i < 5; ++i)
        a.Evaluate(0.1);
    EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(1.f)) << "nothing written";
    // Only y changes, because scaleY leaves the other axes alone, unlike the uniform "scale".
    EXPECT_EQ(icon->GetTransform().LocalScale(), glm::vec3(1.f, 4.f, 1.f)) << "the good track";
    int warnings = 0;
    // Counts only warnings that name this clip, so unrelated messages in the log do not disturb
    // the total.
    for (const auto& m : logs().messages)
        warnings +=
            m.type == eng::LogType::Warning && m.text.find("clip \"Broken\"") != std::string::npos;
    EXPECT_EQ(warnings, 2) << "one per track";
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Warning, "track 0 (scale of \"Missing\"): no such object"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning,
                                "track 1 (alpha of \"\"): the object has no graphic"));
}

TEST(AnimationClipTracks, AMalformedTrackIsRefusedNamingTheFileAndTheTrack) {
    struct Case {
        const char* text;
        const char* pointer;
    };
    // Each message joins the file name, the JSON path of the fault and its cause. In the second
    // case the first track has an empty key list and is accepted, so the error names track 1.
    const Case cases[] = {
        {R"({"length": 1, "tracks": [{"property": "size", "curve": {"keys": []}}]})",
         "Anim/Pop.animclip.json: /tracks/0/property: unknown property \"size\""},
        {R"({"length": 1, "tracks": [{"property": "scale", "curve": {"keys": []}},
                                     {"property": "alpha", "curve": {"keys": [{"time": 0}]}}]})",
         "Anim/Pop.animclip.json: /tracks/1/curve: keys/0/value: missing"},
        {R"({"length": 1, "tracks": [{"property": "alpha"}]})",
         "Anim/Pop.animclip.json: /tracks/0/curve: missing"},
        {R"({"length": 1, "tracks": [{"property": "alpha", "curve": {"keys": []}, "speed": 2}]})",
         "Anim/Pop.animclip.json: /tracks/0/speed: unknown key"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::AnimationClipFromJson(c.text, "Anim/Pop.animclip.json", &error));
        // A search limited to position 0 succeeds only if the error begins with the expected text.
        // More may follow it.
        EXPECT_EQ(error.rfind(c.pointer, 0), 0u) << error;
    }
    std::string error;
    auto clip = eng::AnimationClipFromJson(kMoves, "Moves", &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->tracks.size(), 4u);
    // Tracks keep the order of the file, so index 2 is the anchoredX track of kMoves.
    EXPECT_EQ(clip->tracks[2].path, "Icon");
    EXPECT_EQ(clip->tracks[2].property, eng::AnimatedProperty::AnchoredX);
}

}  // namespace
