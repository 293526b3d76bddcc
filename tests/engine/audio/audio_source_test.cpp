/*
 * Pins down how an audio source keeps time, which voices it holds and what gain and balance it
 * ends up with. The fixture's clips have a length but no samples, so time moves either through
 * engine steps or by calling Advance directly. What a source does reaches the recording backend as
 * events, whose counts, order and contents are compared. Gain comes from volume, listener distance
 * and mixer groups, and the listener heard is the one enabled last.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/transform.h"
#include "tests/support/engine_fixture.h"

namespace {

class AudioSourceTest : public EngineTest {
protected:
    eng::AudioSource& Source(double length, bool loop = false) {
        auto& source = world().CreateObject("Sound").AddComponent<eng::AudioSource>();
        source.SetClip(std::make_shared<eng::AudioClip>(eng::AudioClip{"beep", length}));
        source.SetLoop(loop);
        return source;
    }

    eng::NullAudioBackend& backend = recordedAudio();
};

// Playing time adds up to 0.2 + 0.2 = 0.4 s, below the 0.5 s clip, and the last 0.2 s passes its
// end; the paused second in between must not count.
TEST_F(AudioSourceTest, NonLoopingSourceStopsAfterItsClipAndPausedTimeDoesNotCount) {
    eng::AudioSource& source = Source(0.5);
    EXPECT_DOUBLE_EQ(source.ClipLength(), 0.5);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    StepSeconds(0.2);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    StepSeconds(1.0);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    StepSeconds(0.2);
    EXPECT_TRUE(source.IsPlaying());
    StepSeconds(0.2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(backend.Count(eng::AudioEventKind::Play, "beep"), 1u);
    EXPECT_EQ(backend.Count(eng::AudioEventKind::Pause), 1u);
    EXPECT_EQ(backend.Count(eng::AudioEventKind::Resume), 1u);
    // Nothing here called Stop: reaching the clip's end records the event by itself.
    EXPECT_EQ(backend.Count(eng::AudioEventKind::Stop), 1u);
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlaying) {
    eng::AudioSource& source = Source(0.1, true);
    source.Play();
    StepSeconds(1.0);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_LT(source.PlaybackTime(), 0.1);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceNeitherPlaysNorKeepsPlaying) {
    eng::AudioSource& source = Source(5);
    source.SetEnabled(false);
    // Play on a disabled source has no effect and records nothing. The flag is set before enabling
    // further down, so that enabling starts playback.
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(backend.Events().empty());
    source.SetPlayOnEnable(true);
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
    source.GetObject().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(backend.Count(eng::AudioEventKind::Stop), 1u);
}

TEST(AudioRollOff, LinearRollOffAndSpatialBlendFollowTheDistanceTable) {
    struct Case {
        float blend, distance, expected;
    };
    // Full gain up to distance 1 and silence from 20 on, with a straight line between: at 10.5 it
    // is 1 - 9.5/19 = 0.5. The blend mixes that with an unattenuated 1, so a blend of 0.5 gives
    // 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {1.f, 0.5f, 1.f},  {1.f, 1.f, 1.f},    {1.f, 10.5f, 0.5f},
        {1.f, 20.f, 0.f},  {1.f, 25.f, 0.f},   {0.f, 25.f, 1.f},
        {0.f, 10.5f, 1.f}, {0.5f, 20.f, 0.5f}, {0.5f, 10.5f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eng::SpatialGain(c.blend, c.distance, 1.f, 20.f), c.expected, 1e-5)
            << c.blend << " @ " << c.distance;
}

TEST_F(AudioSourceTest, EffectiveGainCombinesVolumeDistanceAndGroupChain) {
    eng::AudioMixer mixer;
    eng::AudioMixerGroup* sfx = mixer.AddGroup("SFX");
    eng::AudioMixerGroup* ui = mixer.AddGroup("UI", sfx);
    eng::GameObject& ear = world().CreateObject("Ear");
    ear.AddComponent<eng::AudioListener>();
    ear.GetTransform().SetPosition({0.f, 0.f, 100.f});

    eng::AudioSource& source = Source(1.0);
    source.SetVolume(0.8f);
    source.SetSpatialBlend(1.f);
    source.SetMinDistance(1.f);
    source.SetMaxDistance(20.f);
    // This is 10.5 units from the ear, so distance halves the volume: 0.8 * 0.5 = 0.4.
    source.GetTransform().SetPosition({0.f, 0.f, 110.5f});
    EXPECT_NEAR(source.EffectiveGain(), 0.4f, 1e-5);
    source.SetOutputGroup(ui);
    // About -6.02 dB is a factor of one half. It is set on the parent of the source's group, so
    // the drop to 0.2 shows that the whole chain is applied.
    sfx->SetVolumeDb(-6.0206f);
    EXPECT_NEAR(source.EffectiveGain(), 0.2f, 1e-4);
    // -80 dB counts as silence: converted plainly it would leave 0.4 * 0.0001 = 0.00004, which
    // this comparison with 0 rejects.
    sfx->SetVolumeDb(-80.f);
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.f);
    sfx->SetVolumeDb(0.f);
    source.SetMute(true);
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.f);
    source.SetMute(false);

    // With the listener gone the world origin is heard from: far beyond max distance.
    eng::Destroy(ear);
    Step();
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.f);
}

TEST_F(AudioSourceTest, MostRecentlyEnabledListenerIsHeardAndBalanceFollowsItsRight) {
    eng::GameObject& a = world().CreateObject("A");
    auto& first = a.AddComponent<eng::AudioListener>();
    eng::GameObject& b = world().CreateObject("B");
    auto& second = b.AddComponent<eng::AudioListener>();
    EXPECT_EQ(eng::AudioListener::Current(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(eng::AudioListener::Current(), &first);
    first.SetEnabled(false);
    first.SetEnabled(true);
    second.SetEnabled(true);
    EXPECT_EQ(eng::AudioListener::Current(), &second);

    eng::AudioSource& source = Source(1.0);
    // Straight to the listener's right: a full blend silences the left side, and half a blend
    // brings it to 0.5 while the right stays at 1.
    source.GetTransform().SetPosition({5.f, 0.f, 0.f});
    source.SetSpatialBlend(1.f);
    glm::vec2 lr = source.Balance();
    EXPECT_FLOAT_EQ(lr.x, 0.f);
    EXPECT_FLOAT_EQ(lr.y, 1.f);
    source.SetSpatialBlend(0.5f);
    lr = source.Balance();
    EXPECT_FLOAT_EQ(lr.x, 0.5f);
    EXPECT_FLOAT_EQ(lr.y, 1.f);
}

TEST_F(AudioSourceTest, PitchScalesPlaybackAndIsClamped) {
    eng::AudioSource& source = Source(1.0);
    source.SetPitch(2.f);
    source.Play();
    // At pitch 2, 0.49 s consumes 0.98 s of the clip and a further 0.02 s takes it to 1.02, past
    // the end.
    source.Advance(0.49);
    EXPECT_TRUE(source.IsPlaying());
    source.Advance(0.02);
    EXPECT_FALSE(source.IsPlaying());
    // Pitch is held between 0.01 and 3, so zero cannot freeze playback.
    source.SetPitch(10.f);
    EXPECT_FLOAT_EQ(source.Pitch(), 3.f);
    source.SetPitch(0.f);
    EXPECT_FLOAT_EQ(source.Pitch(), 0.01f);
}

TEST_F(AudioSourceTest, StopSilencesLayeredOneShotsAndPauseHoldsEveryVoice) {
    eng::AudioSource& source = Source(2.0);
    auto shot = std::make_shared<eng::AudioClip>(eng::AudioClip{"shot", 0.5});
    source.Play();
    source.PlayOneShot(shot, 0.5f);
    source.PlayOneShot(shot);
    EXPECT_EQ(source.OneShotCount(), 2u);
    source.Stop();
    EXPECT_EQ(source.OneShotCount(), 0u);
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.0);

    // A one-shot alone on an idle source ends with its clip, unless paused.
    source.PlayOneShot(shot);
    // 0.3 + 0.3 s exceeds the 0.5 s shot, yet the 5 s spent paused between them must not end it.
    source.Advance(0.3);
    source.Pause();
    source.Advance(5.0);
    EXPECT_EQ(source.OneShotCount(), 1u);
    source.UnPause();
    source.Advance(0.3);
    EXPECT_EQ(source.OneShotCount(), 0u);

    source.Play();
    source.Advance(0.7);
    source.Pause();
    source.Advance(3.0);
    EXPECT_NEAR(source.PlaybackTime(), 0.7, 1e-9);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.PlaybackTime(), 0.7, 1e-9);
}

TEST_F(AudioSourceTest, PlayStartsFromTheSetTimeAndAudioIgnoresTheTimeScale) {
    eng::AudioSource& source = Source(1.0);
    source.SetPlaybackTime(0.9);
    source.Play();
    EXPECT_NEAR(source.PlaybackTime(), 0.9, 1e-9);
    clock().SetTimeScale(0.f);
    // Starting at 0.9, 0.2 s is enough to end the 1 s clip even with the time scale at 0, and
    // ending sets the playback time back to 0.
    StepSeconds(0.2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 0.0);
    clock().SetTimeScale(1.f);
}

TEST_F(AudioSourceTest, NullBackendRecordsAScriptedSequenceWithSettingsAndGain) {
    eng::AudioMixer mixer;
    eng::AudioMixerGroup* music = mixer.AddGroup("Music", nullptr, -6.0206f);
    eng::AudioSource& source = Source(4.0, true);
    source.SetVolume(0.5f);
    source.SetPitch(1.5f);
    source.SetOutputGroup(music);
    source.GetTransform().SetPosition({1.f, 2.f, 3.f});
    auto blip = std::make_shared<eng::AudioClip>(eng::AudioClip{"blip", 0.1});

    source.Play();
    source.PlayOneShot(blip, 0.5f);
    source.Pause();
    source.UnPause();
    source.Stop();

    using K = eng::AudioEventKind;
    // Pause, resume and stop each record one event under the main clip's name, although a one-shot
    // was started too.
    const std::vector<std::pair<K, std::string>> expected{{K::Play, "beep"},
                                                          {K::OneShot, "blip"},
                                                          {K::Pause, "beep"},
                                                          {K::Resume, "beep"},
                                                          {K::Stop, "beep"}};
    const auto& events = backend.Events();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].first) << i;
        EXPECT_EQ(events[i].clip, expected[i].second) << i;
        EXPECT_EQ(events[i].source, source.Id());
        EXPECT_EQ(events[i].sourceName, "Sound");
        EXPECT_EQ(events[i].group, "Music");
        EXPECT_FLOAT_EQ(events[i].pitch, 1.5f);
        EXPECT_EQ(events[i].position, glm::vec3(1.f, 2.f, 3.f));
    }
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    // 0.5 volume times the group's half gives 0.25. The one-shot's scale of 0.5 enters its volume,
    // 0.5 * 0.5 = 0.25, and the group brings its gain to 0.125.
    EXPECT_NEAR(events[0].gain, 0.25f, 1e-4);
    EXPECT_FALSE(events[1].loop);
    EXPECT_FLOAT_EQ(events[1].volume, 0.25f);
    EXPECT_NEAR(events[1].gain, 0.125f, 1e-4);
}

}  // namespace
