/*
 * Runs the sound generator in memory: recipe text is parsed, rendered into one clip per variant
 * and turned into WAV bytes, which the engine's own loader reads back. Four of the tests share one
 * block of five recipes and pick them by position, so a recipe added in front of another shifts
 * what a[1] or recipes[4] means. The remaining two check the field reported for a bad recipe and
 * the note frequencies. Every test parses for itself, so no state passes between them.
 */
#include "soundgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/wav.h"

namespace {

using nlohmann::json;

// Text that is not valid JSON throws from json::parse and not as a RecipeError, so even the bad
// recipes below have to be well-formed JSON.
std::vector<soundgen::Recipe> Parse(const std::string& text) {
    return soundgen::ParseRecipes(json::parse(text));
}

// The loader is given a view into bytes, which therefore has to stay alive across the call. A
// failed load is recorded with the loader's error and null is returned, so callers must check
// before using the clip.
std::shared_ptr<eng::AudioClip> Load(const soundgen::Clip& clip) {
    const std::string bytes = soundgen::WavBytes(clip);
    std::string error;
    auto loaded = eng::LoadWavClip(
        clip.templateName, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
        error);
    EXPECT_NE(loaded, nullptr) << error;
    return loaded;
}

// Order matters here: hiss at index 1 has the explicit seed that gets changed, loop at 3 is the
// music, and hit at 4 is the one with variants and 3d space.
const char* kRecipes = R"({"sounds": [
  {"name": "beep", "kind": "tone", "wave": "square", "freq": 880, "freqEnd": 440, "duration": 0.3},
  {"name": "hiss", "kind": "noise", "filter": 0.5, "duration": 0.2, "seed": 7},
  {"name": "tune", "kind": "notes", "notes": ["C5", "-", "E5", "G#5"], "noteLength": 0.25},
  {"name": "loop", "kind": "music", "tempo": 120, "bars": 2, "lead": ["C5", "E5"],
   "bass": ["C3"], "beat": 0.3},
  {"name": "hit", "kind": "noise", "variants": 3, "duration": 0.1, "space": "3d"}]})";

TEST(SoundGenerator, SameRecipeGivesTheSameBytesAndAnotherSeedOtherBytes) {
    auto a = Parse(kRecipes);
    auto b = Parse(kRecipes);
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto ca = soundgen::Render(a[i]);
        auto cb = soundgen::Render(b[i]);
        ASSERT_EQ(ca.size(), cb.size());
        for (std::size_t v = 0; v < ca.size(); ++v)
            EXPECT_EQ(soundgen::WavBytes(ca[v]), soundgen::WavBytes(cb[v])) << a[i].name;
    }
    // A copy of hiss in which only the seed differs, 8 instead of 7, so a difference in the bytes
    // can come from nothing else.
    auto reseeded = a[1];
    reseeded.seed = 8;
    EXPECT_NE(soundgen::WavBytes(soundgen::Render(reseeded)[0]),
              soundgen::WavBytes(soundgen::Render(a[1])[0]));
}

TEST(SoundGenerator, ClipsLoadWithTheirLengthRateAndVariants) {
    auto recipes = Parse(kRecipes);
    struct Case {
        std::size_t recipe;
        std::vector<std::string> names;
        int rate;
        double seconds;
    };
    // The tune lasts 1.0 second because its four entries take 0.25 each, the rest "-" included.
    // Music is expected at half the sample rate of the other kinds. A recipe without variants
    // keeps its bare name, with no _01.
    const Case cases[] = {
        {0, {"beep"}, 44100, 0.3},
        {1, {"hiss"}, 44100, 0.2},
        {2, {"tune"}, 44100, 1.0},
        {3, {"loop"}, 22050, 4.0},  // two bars of four beats at 120 per minute
        {4, {"hit_01", "hit_02", "hit_03"}, 44100, 0.1},
    };
    for (const Case& c : cases) {
        auto clips = soundgen::Render(recipes[c.recipe]);
        ASSERT_EQ(clips.size(), c.names.size());
        for (std::size_t v = 0; v < clips.size(); ++v) {
            EXPECT_EQ(clips[v].templateName, c.names[v]);
            auto clip = Load(clips[v]);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->sampleRate, c.rate);
            EXPECT_EQ(clip->channels, 1);
            // One millisecond of slack is about 44 samples at 44100 and 22 at 22050, enough for
            // rounding to whole samples.
            EXPECT_NEAR(clip->lengthSeconds, c.seconds, 1e-3) << c.names[v];
            // A silent clip would still pass the length and rate checks, so the loudest sample is
            // checked too.
            float peak = 0.f;
            for (float s : clip->samples)
                peak = std::max(peak, std::abs(s));
            EXPECT_GT(peak, 0.05f) << c.names[v];
        }
    }
    // Variants of one recipe must not be copies of each other.
    EXPECT_NE(soundgen::WavBytes(soundgen::Render(recipes[4])[0]),
              soundgen::WavBytes(soundgen::Render(recipes[4])[1]));
}

TEST(SoundGenerator, MusicEndsWhereItStartsSoItLoopsWithoutASeam) {
    auto recipes = Parse(kRecipes);
    auto clip = soundgen::Render(recipes[3])[0];
    // front and back are undefined on an empty vector, so the size is asserted first.
    ASSERT_GT(clip.samples.size(), 100u);
    // With both ends under 400 in size, the jump from the last sample back to the first is below
    // 800.
    EXPECT_LT(std::abs(clip.samples.front()), 400);
    EXPECT_LT(std::abs(clip.samples.back()), 400);
}

TEST(SoundGenerator, TemplateNamesItsClipAndSpace) {
    auto recipes = Parse(kRecipes);
    auto flat = json::parse(soundgen::TemplateText(soundgen::Render(recipes[0])[0], false));
    const auto& object = flat["objects"][0];
    EXPECT_EQ(object["name"], "beep");
    EXPECT_EQ(object["components"][0]["type"], "eng.AudioSource");
    EXPECT_EQ(object["components"][0]["fields"]["clip"]["asset"], "beep_clip");
    EXPECT_EQ(object["components"][0]["fields"]["spatialBlend"], 0);
    // Takes the second variant to show that the numbered name, hit_02, reaches the template. The
    // flag passed to TemplateText decides spatialBlend: false gives 0, true gives 1.
    auto spatial = json::parse(soundgen::TemplateText(soundgen::Render(recipes[4])[1], true));
    EXPECT_EQ(spatial["objects"][0]["name"], "hit_02");
    EXPECT_EQ(spatial["objects"][0]["components"][0]["fields"]["spatialBlend"], 1);
}

// Errors are located by a slash-separated path with zero-based indexes. A repeated name is blamed
// on the later entry, hence /sounds/1/name, and a bad note on its own place in the list, hence
// /sounds/0/notes/0.
TEST(SoundGenerator, BadRecipesNameTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {R"({})", "/sounds"},
        {R"({"sounds": [{"kind": "tone"}]})", "/sounds/0/name"},
        {R"({"sounds": [{"name": "a/b", "kind": "tone"}]})", "/sounds/0/name"},
        {R"({"sounds": [{"name": "a", "kind": "tone"}, {"name": "a", "kind": "tone"}]})",
         "/sounds/1/name"},
        {R"({"sounds": [{"name": "a"}]})", "/sounds/0/kind"},
        {R"({"sounds": [{"name": "a", "kind": "drum"}]})", "/sounds/0/kind"},
        {R"({"sounds": [{"name": "a", "kind": "tone", "freq": "high"}]})", "/sounds/0/freq"},
        {R"({"sounds": [{"name": "a", "kind": "tone", "level": 2}]})", "/sounds/0/level"},
        {R"({"sounds": [{"name": "a", "kind": "tone", "volume": 1}]})", "/sounds/0/volume"},
        {R"({"sounds": [{"name": "a", "kind": "notes", "notes": ["H2"]}]})", "/sounds/0/notes/0"},
        {R"({"sounds": [{"name": "a", "kind": "notes"}]})", "/sounds/0/notes"},
        {R"({"sounds": [{"name": "a", "kind": "music"}]})", "/sounds/0/lead"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.text);
            // Reached only when Parse returns normally, meaning the bad recipe was let through.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const soundgen::RecipeError& e) {
            EXPECT_EQ(e.field, c.field) << c.text << ": " << e.what;
        }
    }
}

TEST(SoundGenerator, NoteNamesGiveEqualTemperedFrequencies) {
    EXPECT_NEAR(soundgen::NoteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(soundgen::NoteFrequency("A5"), 880.0, 1e-9);
    // C4 lies nine semitones below A4, so 440 * 2^(-9/12) gives 261.6256. The looser tolerance
    // covers the rounded literal.
    EXPECT_NEAR(soundgen::NoteFrequency("C4"), 261.6256, 1e-3);
    EXPECT_NEAR(soundgen::NoteFrequency("C#4"), soundgen::NoteFrequency("Db4"), 1e-9);
    // A rest has no pitch and is reported as a negative number, so callers can tell it from any
    // real frequency.
    EXPECT_LT(soundgen::NoteFrequency("-"), 0);
}

}  // namespace
