#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "tests/support/engine_fixture.h"

namespace {

class AudioSourceTest : public EngineTest {
protected:
    AudioSourceTest() { eng::SetActiveAudioBackend(&backend); }
    ~AudioSourceTest() override { eng::SetActiveAudioBackend(nullptr); }

    eng::AudioSource& Source(double length, bool loop = false) {
        auto& source = world().CreateObject("Sound").AddComponent<eng::AudioSource>();
        source.SetClip(std::make_shared<eng::AudioClip>(eng::AudioClip{"beep", length}));
        source.SetLoop(loop);
        return source;
    }

    eng::NullAudioBackend backend;
};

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

}  // namespace
