/*
 * Takes audio content through the package build and back out as live objects: a sound source in a
 * template, and a mixer among the resources. Broken files must already stop the build with an
 * error that names the file. The fixture registers the audio types first, since templates refer to
 * them by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/support/wav_file.h"

namespace {

// A 16-bit mono 8 kHz clip of `frames` frames; `cut` bytes short when asked.
std::string Wav(std::uint32_t frames, std::size_t cut = 0) {
    std::string out = MonoWav8k(frames, [](std::uint32_t) { return 0x1010; });
    // The cut must not exceed the file size, or the unsigned subtraction wraps round to a huge
    // length.
    out.resize(out.size() - cut);
    return out;
}

// The values are picked apart from one another so that a field read into the wrong setting shows
// up. The clip is named by its asset address, without folder or extension.
const char* kBeepTemplate = R"({"objects": [{"id": 1, "name": "Beep", "components": [
    {"id": 2, "type": "eng.AudioSource", "fields": {
      "clip": {"asset": "beep_clip"}, "volume": 0.5, "loop": true, "spatialBlend": 1,
      "minDistance": 2, "maxDistance": 30, "bypassEffects": true}}]}]})";

class AudioAssets : public PackageTest {
protected:
    AudioAssets() { eng::RegisterAudioTypes(engine().Types()); }
};

TEST_F(AudioAssets, TemplateSourceCarriesItsClipAndSettingsIntoEveryCopy) {
    // 4000 frames at 8000 per second give the 0.5 seconds checked below.
    content.Write("Bundles/Sounds/beep_clip.wav", Wav(4000));
    content.Write("Bundles/Sounds/Beep.template.json", kBeepTemplate);
    BuildContent();
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync("Beep");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
    eng::GameObject* copy = handle->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto* source = copy->GetComponent<eng::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->Clip(), nullptr);
    EXPECT_EQ(source->Clip()->name, "beep_clip");
    EXPECT_DOUBLE_EQ(source->ClipLength(), 0.5);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    EXPECT_TRUE(source->Loop());
    EXPECT_FLOAT_EQ(source->SpatialBlend(), 1.f);
    EXPECT_FLOAT_EQ(source->MaxDistance(), 30.f);
    EXPECT_TRUE(source->bypassEffects);
    // A copy of the live object shares the clip.
    eng::GameObject* clone = eng::Instantiate(*copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetComponent<eng::AudioSource>()->Clip(), source->Clip());
}

TEST_F(AudioAssets, BrokenClipsAndMixersFailTheBuildNamingTheFile) {
    // One broken file and the part of the build error that must name it, along with the reason or
    // the field path.
    struct Case {
        const char* file;
        std::string text;
        const char* expected;
    };
    // 100 mono frames of 16 bits are 200 bytes of samples. Cutting 7 leaves 193, fewer than the
    // data chunk declares.
    const Case cases[] = {
        {"Bundles/Sounds/cut_clip.wav", Wav(100, 7), "cut_clip.wav: data chunk truncated"},
        {"Bundles/Sounds/text_clip.wav", "not a wave", "text_clip.wav: not a RIFF/WAVE file"},
        {"Resources/BadMixer.mixer.json", R"({"root": {"name": "Master", "volume": "loud"}})",
         "BadMixer.mixer.json: root.volume"},
        {"Resources/LostMixer.mixer.json",
         R"({"root": {"name": "Master"}, "exposed": {"X_Volume": "Nowhere"}})",
         "LostMixer.mixer.json: exposed.X_Volume"},
    };
    for (const Case& c : cases) {
        content.Write(c.file, c.text);
        // Builds directly to get the result back, since here a failed build is the expected
        // outcome.
        auto result = eng::BuildPackage({content.Content(), {}});
        EXPECT_FALSE(result.ok) << c.file;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        // Each build must see only one broken file, or the error could name the one from the case
        // before.
        content.Remove(c.file);
    }
}

TEST_F(AudioAssets, MixerResourceLoadsAsALiveMixer) {
    content.Write("Resources/MainMixer.mixer.json", R"({
      "root": {"name": "Master", "children": [{"name": "Music", "volume": -6}]},
      "exposed": {"BGM_Volume": "Music"}})");
    BuildContent();
    auto mixer = eng::Resources::Load<eng::AudioMixer>("MainMixer");
    ASSERT_NE(mixer, nullptr);
    // Starts at a value other than the expected -6, so a call that returned true without writing
    // would be noticed.
    float db = 0.f;
    EXPECT_TRUE(mixer->GetFloat("BGM_Volume", db));
    EXPECT_FLOAT_EQ(db, -6.f);
    EXPECT_NE(mixer->FindGroup("Music"), nullptr);
}

}  // namespace
