/*
 * Tests AudioMgr's sound and music control using pooled objects with audio sources and a null
 * backend. Each sound id has a pool whose template makes an object carrying a clip of a set
 * length, so playing takes a copy from the pool and finishing or stopping puts it back. Tests
 * observe this from two sides: sources playing in the world and free copies in the pool. The
 * on/off switches persist in preferences and are read by Init, so each test calls Init before
 * using the manager.
 */
#include "SDK/Audio/AudioMgr.h"

#include <gtest/gtest.h>

#include "SDK/Pool/PoolMgr.h"
#include "SDK/Updater.h"
#include "engine/audio/audio_backend.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace GameBase;

class AudioMgrTest : public EngineTest {
protected:
    AudioMgrTest() {
        AddSoundPool("hit", 0.5, false);
        AddSoundPool("bgm_main", 30, true);
        AddSoundPool("bgm_fight", 30, true);
    }
    // The manager is a singleton, so its current music, playing sounds and remembered music name
    // are cleared before the pools that own the objects are destroyed.
    ~AudioMgrTest() override {
        AudioMgr& audio = AudioMgr::Instance();
        audio.curBgm.reset();
        audio.playingAudioDic.clear();
        audio.pausedBgmName.clear();
        PoolMgr::Instance().DestroyAllPools();
    }

    // The factory captures its values by copy, because it runs later, whenever the pool needs
    // another object. Length matters for sounds: it decides when a copy counts as finished and
    // goes back to the pool.
    void AddSoundPool(const std::string& id, double length, bool loop) {
        auto tmpl = std::make_shared<PoolTemplate>();
        tmpl->name = id;
        tmpl->instantiate = [id, length, loop](eng::World& world) -> eng::GameObject* {
            auto& object = world.CreateObject(id);
            auto& source = object.AddComponent<eng::AudioSource>();
            source.SetClip(std::make_shared<eng::AudioClip>(eng::AudioClip{id, length}));
            source.SetLoop(loop);
            return &object;
        };
        PoolMgr::Instance().RegisterPoolByGo(id, tmpl);
    }

    // Updater is ticked after each engine step, because the manager returns finished sounds from
    // its update and not from the engine step itself.
    void Frames(double seconds) {
        const double end = clock().Time() + seconds;
        while (clock().Time() < end) {
            Step();
            Updater::Instance().Tick();
        }
    }

    // Counts sources across the whole world, so a copy left playing by mistake is found even if
    // the manager has lost track of it. The clip is read only for sources that are playing.
    int Playing(const std::string& clip) {
        int n = 0;
        for (auto* source : world().FindComponents<eng::AudioSource>()) {
            if (source->IsPlaying() && source->Clip()->name == clip) {
                ++n;
            }
        }
        return n;
    }

    // The pool must already be registered, since the lookup result is used without a check.
    std::size_t FreeCopies(const std::string& pool) {
        return PoolMgr::Instance().GetPool(pool)->Free().size();
    }

    eng::NullAudioBackend& backend = recordedAudio();
};

TEST_F(AudioMgrTest, FirstRunStoresBothSwitchesOnAndLaterRunsReadThem) {
    eng::Preferences& prefs = engine().Prefs();
    ASSERT_FALSE(prefs.HasKey("NeedSound"));
    AudioMgr::Instance().Init();
    EXPECT_EQ(prefs.GetInt("NeedSound"), 1);
    EXPECT_EQ(prefs.GetInt("NeedMusic"), 1);
    EXPECT_TRUE(AudioMgr::Instance().NeedSound());
    EXPECT_TRUE(AudioMgr::Instance().NeedMusic());

    // Only a stored 1 means on. The value 2 is included to show that other non-zero numbers count
    // as off.
    const std::pair<int, bool> stored[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& [value, on] : stored) {
        prefs.SetInt("NeedSound", value);
        prefs.SetInt("NeedMusic", value);
        AudioMgr::Instance().Init();
        EXPECT_EQ(AudioMgr::Instance().NeedSound(), on) << value;
        EXPECT_EQ(AudioMgr::Instance().NeedMusic(), on) << value;
    }
}

TEST_F(AudioMgrTest, MusicAskedForWhileOffStartsWhenSwitchedOn) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    audio.DisableMusic();
    EXPECT_EQ(engine().Prefs().GetInt("NeedMusic"), 0);
    // With music off, the request is remembered by name and no object is taken from the pool.
    // EnableMusic then starts the remembered music without a second PlayBgm.
    audio.PlayBgm("bgm_main");
    EXPECT_EQ(audio.pausedBgmName, "bgm_main");
    EXPECT_EQ(audio.curBgm, nullptr);
    EXPECT_EQ(Playing("bgm_main"), 0);
    audio.EnableMusic();
    EXPECT_EQ(engine().Prefs().GetInt("NeedMusic"), 1);
    ASSERT_NE(audio.curBgm, nullptr);
    EXPECT_EQ(Playing("bgm_main"), 1);
}

TEST_F(AudioMgrTest, SoundPausedPartWayIsReturnedOnceItsLengthHasPassed) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    const glm::vec3 at{1, 2, 3};
    audio.PlayAudio("hit", &at);
    ASSERT_EQ(audio.playingAudioDic["hit"].size(), 1u);
    eng::GameObject* go = audio.playingAudioDic["hit"][0]->AudioGo.Get();
    ASSERT_NE(go, nullptr);
    EXPECT_FLOAT_EQ(go->GetTransform().Position().y, 2);
    // The sound is 0.5 long. It plays for 0.1, is paused, and at 0.4 is still held; at 0.7 it has
    // been returned. Time spent paused therefore counts towards the length, and a paused sound is
    // not kept indefinitely.
    Frames(0.1);
    audio.Pause();
    EXPECT_EQ(Playing("hit"), 0);
    Frames(0.3);
    EXPECT_EQ(audio.playingAudioDic["hit"].size(), 1u) << "still within its length";
    Frames(0.3);
    EXPECT_TRUE(audio.playingAudioDic["hit"].empty());
    EXPECT_EQ(FreeCopies("hit"), 1u);
    EXPECT_FALSE(go->ActiveSelf()) << "returned hidden";
}

TEST_F(AudioMgrTest, SoundOffStopsEverySoundAndFreesTheirObjects) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    audio.PlayAudio("hit");
    audio.PlayAudio("hit");
    audio.PlayAudio("hit");
    EXPECT_EQ(Playing("hit"), 3);
    // Switching sound off does not wait for the clips to end: all three copies are stopped and
    // back in the pool straight away.
    audio.DisableSound();
    EXPECT_EQ(Playing("hit"), 0);
    EXPECT_TRUE(audio.playingAudioDic.empty());
    EXPECT_EQ(FreeCopies("hit"), 3u);
    EXPECT_EQ(engine().Prefs().GetInt("NeedSound"), 0);
    audio.PlayAudio("hit");
    EXPECT_EQ(Playing("hit"), 0) << "nothing plays while sound is off";
    audio.EnableSound();
    audio.PlayAudio("hit");
    EXPECT_EQ(Playing("hit"), 1);
}

TEST_F(AudioMgrTest, ReplayingMusicLeavesOneMusicPlaying) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    audio.PlayBgm("bgm_main");
    audio.PlayBgm("bgm_main");
    EXPECT_EQ(Playing("bgm_main"), 1);
    // The old copy goes back before the new one is taken, so one object serves both calls. In the
    // opposite order a second copy would be made and one would remain free.
    EXPECT_EQ(FreeCopies("bgm_main"), 0u) << "the old copy was reused for the new one";
    audio.PlayBgm("bgm_fight");
    EXPECT_EQ(Playing("bgm_main"), 0);
    EXPECT_EQ(Playing("bgm_fight"), 1);
    // The old music is parked visible, not hidden.
    ASSERT_EQ(FreeCopies("bgm_main"), 1u);
    EXPECT_TRUE(PoolMgr::Instance().GetPool("bgm_main")->Free().front()->ActiveSelf());
    // Stopping silences the music but keeps its object as the current one, unlike a change of
    // music, which returns the old copy to the pool.
    audio.StopBgm();
    EXPECT_EQ(Playing("bgm_fight"), 0);
    EXPECT_NE(audio.curBgm, nullptr) << "stopped music stays current";
}

TEST_F(AudioMgrTest, PauseAndUnPauseReachMusicAndSounds) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    audio.PlayBgm("bgm_main");
    audio.PlayAudio("hit");
    audio.Pause();
    EXPECT_TRUE(audio.isPause);
    // The sum is zero only if neither clip is playing, so one check covers both music and sounds.
    EXPECT_EQ(Playing("bgm_main") + Playing("hit"), 0);
    audio.UnPause();
    EXPECT_FALSE(audio.isPause);
    EXPECT_EQ(Playing("bgm_main"), 1);
    EXPECT_EQ(Playing("hit"), 1);
}

TEST_F(AudioMgrTest, UnknownSoundsLogTheirErrors) {
    AudioMgr& audio = AudioMgr::Instance();
    audio.Init();
    // An id with neither a pool nor a record logs two errors: first that it was not preloaded,
    // then that it is not configured. Music with an unknown id also leaves no current music
    // behind.
    audio.PlayAudio("missing");
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "---$$$$-音效未预加载---missing"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-----AudioId--missing not config!"));
    audio.PlayBgm("missing_bgm");
    EXPECT_EQ(audio.curBgm, nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "---$$$$-音效未预加载---missing_bgm"));
}

}  // namespace
