/*
 * Checks that rendered voices come out at the right length, level and position, and that the
 * expected backend is chosen. The renderer tests need no device: they hand a snapshot of voices to
 * SetVoices, pull interleaved stereo with Render and inspect the floats. The SDL tests steer the
 * library through environment variables, which have to be in place before StartAudioOutput runs,
 * and one of them reads back the samples SDL wrote to disk.
 */
#include "engine/audio/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>
#include <vector>

#include "engine/audio/audio_render.h"
#include "engine/audio/audio_source.h"
#include "engine/settings/engine_settings.h"
#include "tests/support/engine_fixture.h"

namespace {

// A flat signal keeps its value under resampling, so the output level shows the gains alone.
// Samples are counted per channel: 4800 stereo frames fill 9600 floats.
std::shared_ptr<eng::AudioClip> ConstantClip(float value, int rate, int frames, int channels = 1) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "constant";
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.assign(std::size_t(frames) * channels, value);
    clip->lengthSeconds = double(frames) / rate;
    return clip;
}

// Frames until the left channel falls silent.
int SoundingFrames(const std::vector<float>& out) {
    int n = 0;
    // Steps over the left samples of interleaved stereo and remembers the last non-zero one, so
    // index 958 gives 480 frames and an all-silent buffer gives 0.
    for (std::size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0.f)
            n = static_cast<int>(i / 2) + 1;
    return n;
}

TEST(VoiceRenderer, ResamplesForRateAndPitchAppliesGainsAndClamps) {
    struct Case {
        int clipRate;
        float pitch;
        int sounding;  // output frames at 48 kHz for a 240-frame clip
    };
    // 240 frames at 24000 Hz last 0.01 s, or 480 output frames at 48000; pitch 2 halves that to
    // 240, and pitch 0.5 stretches a 48 kHz clip from 240 to 480.
    for (const Case& c : {Case{24000, 1.f, 480}, Case{24000, 2.f, 240}, Case{48000, 1.f, 240},
                          Case{48000, 0.5f, 480}}) {
        eng::VoiceRenderer renderer(48000);
        renderer.SetVoices(
            {{1, ConstantClip(0.5f, c.clipRate, 240), 0.0, c.pitch, 1.f, 0.5f, false}});
        std::vector<float> out(2 * 1024);
        renderer.Render(out.data(), 1024);
        EXPECT_NEAR(SoundingFrames(out), c.sounding, 1) << c.clipRate << " " << c.pitch;
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_FLOAT_EQ(out[1], 0.25f);
    }
    eng::VoiceRenderer loud(48000);
    // Left cancels out, 0.8 - 0.8 = 0, while the negative right gain flips the second voice, 0.8 +
    // 0.8 = 1.6, which has to be cut to 1.
    loud.SetVoices({{1, ConstantClip(0.8f, 48000, 4800), 0.0, 1.f, 1.f, 1.f, false},
                    {2, ConstantClip(-0.8f, 48000, 4800, 2), 0.0, 1.f, 1.f, -1.f, false}});
    std::vector<float> out(2 * 64);
    loud.Render(out.data(), 64);
    EXPECT_FLOAT_EQ(out[0], 0.f);
    EXPECT_FLOAT_EQ(out[1], 1.f) << "clamped to the output range";
}

TEST(VoiceRenderer, KeepsItsOwnPositionAcrossSnapshotsUntilTheTimeJumps) {
    eng::VoiceRenderer renderer(48000);
    auto clip = ConstantClip(0.5f, 48000, 4800);
    renderer.SetVoices({{7, clip, 0.0, 1.f, 1.f, 1.f, false}});
    std::vector<float> out(2 * 2400);
    renderer.Render(out.data(), 2400);  // 0.05 s
    // The main thread's view lags a little: the renderer keeps its own place.
    renderer.SetVoices({{7, clip, 0.04, 1.f, 1.f, 1.f, false}});
    renderer.Render(out.data(), 2400);
    EXPECT_EQ(SoundingFrames(out), 2400);
    renderer.Render(out.data(), 2400);
    // Had the 0.04 s snapshot moved the renderer back, 480 more frames would sound here.
    EXPECT_EQ(SoundingFrames(out), 0) << "the clip ended after 0.1 s";
    // A new play is a new voice, from its own start.
    renderer.SetVoices({{8, clip, 0.0, 1.f, 1.f, 1.f, false}});
    renderer.Render(out.data(), 2400);
    EXPECT_EQ(SoundingFrames(out), 2400);
    // A looping voice near its loop point is not pulled back by a snapshot just past it.
    renderer.SetVoices({{9, clip, 0.09, 1.f, 1.f, 1.f, true}});
    renderer.Render(out.data(), 480);  // to 0.1 s, the loop point
    renderer.SetVoices({{9, clip, 0.001, 1.f, 1.f, 1.f, true}});
    // Taken modulo the clip length, since the loop point may be reported as 0.1 or as 0.
    EXPECT_NEAR(std::fmod(renderer.Position(9), 0.1), 0.0, 1e-6) << renderer.Position(9);
    renderer.SetVoices({{9, clip, 0.05, 1.f, 1.f, 1.f, true}});
    EXPECT_NEAR(renderer.Position(9), 0.1, 1e-6) << "within the drift allowance";
    // A voice absent from the new snapshot is dropped.
    renderer.SetVoices({});
    EXPECT_EQ(renderer.VoiceCount(), 0u);
}

TEST(AudioSettings, AutoMeansNullHeadlessAndSdlWindowed) {
    struct Case {
        const char* audio;
        bool headless;
        const char* expected;
    };
    // Auto follows the headless flag; a named backend wins over it, so sdl stays sdl when
    // headless.
    for (const Case& c : {Case{"auto", true, "null"}, Case{"auto", false, "sdl"},
                          Case{"sdl", true, "sdl"}, Case{"null", false, "null"}}) {
        eng::SettingValues values;
        values.Set("audio", c.audio, eng::SettingSource::CommandLine);
        values.Set("headless", c.headless ? "true" : "false", eng::SettingSource::Default);
        EXPECT_EQ(eng::RunSettingsFrom(values).audio, c.expected) << c.audio << c.headless;
    }
    bool listed = false;
    for (const auto& spec : eng::RunSettingsTable().settings)
        listed = listed || spec.name == "audio";
    EXPECT_TRUE(listed);
}

class SdlOutput : public EngineTest {
protected:
    // The environment belongs to the whole process, so a driver left set would reach later tests.
    ~SdlOutput() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST_F(SdlOutput, DiskDriverReceivesWhatAPlayingSourceSounds) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("ferrowick-disk-audio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(eng::StartAudioOutput(engine(), "sdl"), "sdl") << logs().messages.size();
    EXPECT_NE(dynamic_cast<eng::SdlAudioOutput*>(&engine().Audio()), nullptr);
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(2.f * 3.14159265f * 440.f * float(i) / 48000.f);
    auto clip = std::make_shared<eng::AudioClip>(eng::AudioClip{"tone", 1.0, 1, 48000, tone});
    auto& source = world().CreateObject("Speaker").AddComponent<eng::AudioSource>();
    source.SetClip(clip);
    source.SetLoop(true);
    source.Play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Playback runs in real time, so wait for 96000 bytes, a quarter second of stereo floats at 8
    // bytes a frame, but give up after 3 s. The existence check goes first because file_size
    // throws on a missing file.
    while (std::chrono::steady_clock::now() < until &&
           (!std::filesystem::exists(file) || std::filesystem::file_size(file) < 48000 * 8 / 4)) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Rebuild(DefaultOptions());  // the engine's end closes the device
    EXPECT_NE(dynamic_cast<eng::NullAudioBackend*>(&engine().Audio()), nullptr);
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s;
    // The file is read as bare floats with no header; an incomplete value at the end fails the
    // read and is left out.
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    ASSERT_GT(samples.size(), 2000u);
    float peak = 0.f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.f);
    std::filesystem::remove(file);
}

TEST_F(SdlOutput, DeviceThatCannotOpenFallsBackToNullWithOneLine) {
    // SDL knows no driver by this name, so opening fails and the fallback is taken.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(eng::StartAudioOutput(engine(), "sdl"), "null");
    EXPECT_NE(dynamic_cast<eng::NullAudioBackend*>(&engine().Audio()), nullptr);
    int lines = 0;
    for (const auto& m : logs().messages)
        lines += m.text.find("using the null backend") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(eng::StartAudioOutput(engine(), "null"), "null");
}

}  // namespace
