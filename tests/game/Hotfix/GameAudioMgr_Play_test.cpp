/*
 * Plays sounds and music through the audio manager and checks the recorded audio events, pool
 * counts, loaded templates and log lines that result. AudioPlay holds the set-up: a test describes
 * templates with Sound and table rows with Rows or PutTable, and Start turns both into a package,
 * loaded tables, a mixer and a woken manager, so anything described after Start has no effect.
 * Sounds take one of three routes: pooled copies, a fixed ring for combat one-shots, or temporary
 * objects for other one-shots; music has a source of its own. Loads are asynchronous, so tests
 * step frames until a condition holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/transform.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/support/wav_file.h"
#include "tools/tablec/table_access.h"

namespace {

namespace F = cfg::Ferrowick;
using Marrowfen::Quillory::GameAudioMgr;
using Marrowfen::Quillory::GameDataMgr;
using SoundType = GameAudioMgr::SoundType;

// Makes a row by decoding zero bytes, since rows are built from a reader. The 4096 bytes must
// cover all that the row type reads; callers then set the fields that matter to them.
template <class Row>
Row Blank() {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

// The id is the key passed to the play calls, while pool counts and template checks go by the
// prefab name. oneShot of 0 selects the pooled route and 1 the one-shot route; maxNum caps the
// pooled copies.
F::Audio AudioRow(std::string id, std::string prefab, int oneShot, int maxNum, float volume = 1.f,
                  int loop = 0, int prefabNum = 1) {
    auto row = Blank<F::Audio>();
    row.Id = std::move(id);
    row.PrefabName = std::move(prefab);
    row.IsPlayOneShot = oneShot;
    row.MaxNum = maxNum;
    row.Volume = volume;
    row.Loop = loop;
    row.PrefabNum = prefabNum;
    row.Pitch = 1.f;
    return row;
}

// A 16-bit mono 8 kHz clip of the given length.
std::string Wav(double seconds) {
    // Rounded to whole samples: 0.02 seconds become 160 frames and 3 seconds 24000.
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * 8000));
    return MonoWav8k(frames, [](std::uint32_t i) { return i % 2 ? 8000 : -8000; });
}

// A package of sound templates, the audio table, and a manager on a mixer with the game's groups.
class AudioPlay : public PackageTest {
protected:
    AudioPlay() { Marrowfen::Quillory::RegisterGameAudioTypes(engine().Types()); }

    // A template "name" whose source plays a clip of `seconds` (none when negative).
    void Sound(const std::string& name, double seconds, bool withSource = true) {
        if (!withSource) {
            content.Write("Bundles/Sounds/" + name + ".template.json",
                          fmt::format(R"({{"objects": [{{"id": 1, "name": "{}"}}]}})", name));
            return;
        }
        std::string clip;
        if (seconds >= 0) {
            content.Write("Bundles/Sounds/" + name + "_clip.wav", Wav(seconds));
            clip = fmt::format(R"("clip": {{"asset": "{}_clip"}})", name);
        }
        // In the format string doubled braces print one brace, so the run after "fields" is an
        // opening brace, the clip text and the closing braces. With negative seconds the clip text
        // is empty and the source gets an empty field list.
        content.Write("Bundles/Sounds/" + name + ".template.json",
                      fmt::format(R"({{"objects": [{{"id": 1, "name": "{}", "components": [
                          {{"id": 2, "type": "eng.AudioSource", "fields": {{{}}}}}]}}]}})",
                                  name, clip));
    }

    // Encodes the rows as a table file: the row count, then the fields of each row in VisitFields
    // order, which must be the order the table reader expects. A second call replaces the whole
    // audio table.
    void Rows(std::vector<F::Audio> rows) {
        cfg::TableByteWriter w;
        w.WriteSize(static_cast<std::int32_t>(rows.size()));
        for (const auto& row : rows)
            row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
        files_["ferrowick_tbaudio"] = w.Take();
    }

    void PutTable(const std::string& file, std::vector<std::uint8_t> bytes) {
        files_[file] = std::move(bytes);
    }

    // Package and tables must be ready before the manager wakes. The returned reference is valid
    // as long as the manager's object exists.
    GameAudioMgr& Start(int ringSize = 6) {
        BuildContent();
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
        auto& data = GameDataMgr::Instance();
        // The loader gets its own copy of the map, so it does not depend on the fixture's files_.
        auto files = files_;
        data.ConfigTables = std::make_unique<const cfg::Tables>([files](const std::string& file) {
            auto it = files.find(file);
            // A table the test did not supply is read as a single zero byte, a row count of 0, so
            // the full set of tables loads with the others empty.
            return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                          : it->second);
        });
        std::string error;
        mixer = eng::AudioMixer::FromJson(R"({
          "root": {"name": "Master", "children": [
            {"name": "Music"},
            {"name": "SFX", "children": [{"name": "Combat"}, {"name": "UI"}, {"name": "System"}]}]},
          "exposed": {"Master_Volume": "Master", "BGM_Volume": "Music", "SFX_Volume": "SFX"}})",
                                          error);
        auto& object = world().CreateObject("GameAudioMgr");
        // The object is inactive while the component is added and its fields are set, so waking
        // sees the mixer, the groups and the ring size. On an active object it would wake inside
        // AddComponent with the fields still at their defaults.
        object.SetActive(false);
        auto& mgr = object.AddComponent<GameAudioMgr>();
        mgr.Mixer = mixer;
        mgr.bgmGroup = mixer->FindGroup("Music");
        mgr.combatGroup = mixer->FindGroup("Combat");
        mgr.uiGroup = mixer->FindGroup("UI");
        mgr.systemGroup = mixer->FindGroup("System");
        mgr.combatOneShotPoolSize = ringSize;
        object.SetActive(true);
        Step();
        // Drops what the manager recorded while starting, so a test's first event is its own.
        recordedAudio().Clear();
        return mgr;
    }

    // Tests the condition before each frame, so one that already holds costs no frame, and once
    // more after the last, so a result that arrives in the final frame still counts.
    bool StepUntil(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    // The ring position each of the last one-shots used, from the recorded events.
    std::vector<int> RingPlays() {
        // The number follows the name prefix: CombatOneShotSource_3 gives 3. Temporary one-shots
        // play from sources with another name and are left out.
        std::vector<int> out;
        for (const auto& e : recordedAudio().Events())
            if (e.kind == eng::AudioEventKind::OneShot &&
                e.sourceName.starts_with(GameAudioMgr::CombatOneShotSourceName))
                out.push_back(
                    std::stoi(e.sourceName.substr(GameAudioMgr::CombatOneShotSourceName.size())));
        return out;
    }

    // Looks up a child of the audio root by name and gives null when there is none. Ring sources
    // made by a reset reuse the old names, so step a frame after a reset before looking one up.
    static eng::GameObject* Child(GameAudioMgr& mgr, const std::string& name) {
        eng::Transform* t = mgr.AudioRoot()->GetTransform().Find(name);
        return t != nullptr ? &t->GetObject() : nullptr;
    }

    // Counts errors and warnings alike, by substring, so a check on the count does not tell which
    // of the two was logged.
    int Errors(const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            if ((m.type == eng::LogType::Error || m.type == eng::LogType::Warning) &&
                m.text.find(fragment) != std::string::npos)
                ++n;
        return n;
    }

    std::shared_ptr<eng::AudioMixer> mixer;
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

// With a cap of 1 there is a single source to compete for. A priority 0 request leaves it playing
// from its old position; a priority 1 request restarts that same source at the new place, with
// volume 0.5 * 0.5 = 0.25.
TEST_F(AudioPlay, CappedPooledSoundDropsPriorityZeroAndPriorityOneTakesOverTheSameSource) {
    Sound("boom", 3.0);
    Rows({AudioRow("boom001", "boom", 0, 1, 0.5f)});
    GameAudioMgr& mgr = Start();
    mgr.PlayCombatAudio("boom001", {1, 0, 0}, 0, 1.f);
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    eng::AudioSource* first = mgr.RunningSources().front();
    EXPECT_EQ(first->GetObject().Name(), "boom(Clone)");
    // Lets the clip run for about a second, so that a restart later shows as a clear drop in
    // playback time.
    Step(70);
    const double playedFor = first->PlaybackTime();
    EXPECT_GT(playedFor, 0.9);

    mgr.PlayCombatAudio("boom001", {2, 0, 0}, 0, 1.f);
    Step();
    ASSERT_EQ(mgr.RunningSources().size(), 1u);
    EXPECT_GT(first->PlaybackTime(), playedFor) << "priority 0 at the cap is dropped";
    EXPECT_EQ(first->GetObject().GetTransform().Position(), glm::vec3(1, 0, 0));

    mgr.PlayCombatAudio("boom001", {3, 0, 0}, 1, 0.5f);
    Step();
    ASSERT_EQ(mgr.RunningSources().size(), 1u);
    EXPECT_EQ(mgr.RunningSources().front(), first) << "the same source replays";
    EXPECT_LT(first->PlaybackTime(), 0.1);
    EXPECT_EQ(first->GetObject().GetTransform().Position(), glm::vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(first->Volume(), 0.25f);
    EXPECT_EQ(mgr.GetTotalInstances(SoundType::Combat, "boom"), 1);

    // The older playback's wait ends first, but the source is no longer its own.
    StepSeconds(3.5);
    EXPECT_EQ(mgr.RunningSources().size(), 1u) << "a stolen source is not given back early";
    EXPECT_EQ(mgr.FreeCount(SoundType::Combat, "boom"), 0u);
    // The takeover came about 1 second into the first playback, and each playback waits 3 + 1 = 4
    // seconds. After 3.5 more seconds the first wait has ended but the second has not; 0.7 more
    // makes 4.2, and the source is given back.
    StepSeconds(0.7);
    EXPECT_EQ(mgr.FreeCount(SoundType::Combat, "boom"), 1u);
    EXPECT_TRUE(mgr.RunningSources().empty());
}

TEST_F(AudioPlay, PooledSoundsReturnAfterTheirClipPlusOneSecondWithinHalfToFiveSeconds) {
    struct Case {
        const char* name;
        double clip;  // negative: the template's source has no clip
        double returnsAfter;
    };
    // The wait is the clip plus one second, held between 0.5 and 5: 8 + 1 = 9 is cut to 5, and 0.2
    // + 1 gives 1.2. A source without a clip is given back after 2 seconds.
    const Case cases[] = {{"long", 8.0, 5.0}, {"short", 0.2, 1.2}, {"silent", -1, 2.0}};
    std::vector<F::Audio> rows;
    for (const Case& c : cases) {
        Sound(c.name, c.clip);
        // A cap of 2 makes preloading create one source ahead, so the free count goes from 1 to 0
        // when it is played and back to 1 on return.
        rows.push_back(AudioRow(std::string(c.name) + "001", c.name, 0, 2));
    }
    Rows(rows);
    GameAudioMgr& mgr = Start();
    for (const Case& c : cases) {
        mgr.PreloadAudios(SoundType::UI, {std::string(c.name) + "001"}).Forget();
        ASSERT_TRUE(StepUntil([&] { return mgr.FreeCount(SoundType::UI, c.name) == 1; })) << c.name;
        mgr.PlayUIAudio(std::string(c.name) + "001");
        ASSERT_EQ(mgr.FreeCount(SoundType::UI, c.name), 0u) << "taken from the queue at once";
        const double start = clock().Time();
        ASSERT_TRUE(StepUntil([&] { return mgr.FreeCount(SoundType::UI, c.name) == 1; }, 600));
        // Returns happen on frame boundaries, so the measured time may be off by a couple of
        // frames.
        EXPECT_NEAR(clock().Time() - start, c.returnsAfter, 2.5 * kFrameDelta) << c.name;
        EXPECT_TRUE(mgr.RunningSources().empty());
    }
}

// The index starts at 0 and moves on before each play, so position 1 is used first and position 0
// comes after 5. Seven plays on six sources therefore give 1, 2, 3, 4, 5, 0, 1.
TEST_F(AudioPlay, CombatOneShotsGoRoundTheRingFromOneAndAgainFromOneAfterAReset) {
    Sound("pew", 0.1);
    Rows({AudioRow("pew001", "pew", 1, 8)});
    GameAudioMgr& mgr = Start();
    ASSERT_EQ(mgr.CombatRing().size(), 6u);
    EXPECT_EQ(mgr.CombatRing()[0]->GetObject().Name(), "CombatOneShotSource_0");
    EXPECT_EQ(mgr.CombatRing()[0]->GetObject().GetTransform().Parent(),
              &mgr.AudioRoot()->GetTransform());

    // The first play of an unloaded template loads it, then plays on the ring.
    mgr.PlayCombatAudio("pew001", {0, 0, 4});
    ASSERT_TRUE(StepUntil([&] { return !RingPlays().empty(); }));
    EXPECT_TRUE(mgr.IsTemplateLoaded("pew"));
    for (int i = 0; i < 6; ++i)
        mgr.PlayCombatAudio("pew001", {0, 0, 4});
    EXPECT_EQ(RingPlays(), (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    const auto& shot = recordedAudio().Events().back();
    EXPECT_EQ(shot.group, "Combat");
    EXPECT_FLOAT_EQ(shot.spatialBlend, 1.f);
    EXPECT_EQ(shot.position, glm::vec3(0, 0, 4));
    EXPECT_TRUE(mgr.RunningSources().empty()) << "ring sources never enter the running list";

    // Unloads the templates and sets the index back to 0, so the next play has to load again and
    // starts from position 1.
    mgr.OnSceneUnload();
    EXPECT_FALSE(mgr.IsTemplateLoaded("pew"));
    recordedAudio().Clear();
    mgr.PlayCombatAudio("pew001", {0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return !RingPlays().empty(); }));
    mgr.PlayCombatAudio("pew001", {0, 0, 0});
    EXPECT_EQ(RingPlays(), (std::vector<int>{1, 2}));
    EXPECT_EQ(mgr.LoadsStarted(), 2) << "loaded again after the reset";
}

TEST_F(AudioPlay, InterfaceOneShotPlaysFlatOnATemporaryObjectThatGoesAfterItsClip) {
    Sound("tick", 0.5);
    Sound("blip", 0.02);
    Rows({AudioRow("tick001", "tick", 1, 4, 0.8f), AudioRow("blip001", "blip", 1, 4)});
    GameAudioMgr& mgr = Start();
    struct Case {
        const char* key;
        double lifetime;
    };
    // The temporary object lives as long as its clip but at least 0.1 seconds: 0.5 stays 0.5, and
    // 0.02 is raised to 0.1.
    for (const Case& c : {Case{"tick001", 0.5}, Case{"blip001", 0.1}}) {
        mgr.PlayUIAudio(c.key, 0, 0.5f);
        eng::GameObject* temp = nullptr;
        ASSERT_TRUE(StepUntil([&] {
            for (eng::Transform* child : mgr.AudioRoot()->GetTransform().Children())
                if (child->GetObject().Name().starts_with("OneShotTempSource_"))
                    temp = &child->GetObject();
            return temp != nullptr;
        }));
        // Copied, because the object that owns the name is destroyed while the loop below waits
        // for it to disappear.
        const std::string name = temp->Name();
        EXPECT_EQ(name.size(), GameAudioMgr::OneShotTempSourceName.size() + 6);
        // The prefix OneShotTempSource_ is 18 characters long, so the search covers the six
        // characters after it, which must be lowercase hexadecimal digits.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 18), std::string::npos) << name;
        const auto& e = recordedAudio().Events().back();
        EXPECT_EQ(e.kind, eng::AudioEventKind::OneShot);
        EXPECT_EQ(e.group, "UI");
        EXPECT_FLOAT_EQ(e.spatialBlend, 0.f);
        const double start = clock().Time();
        // Waiting until the object is gone also means that the next case finds its own temporary
        // source and not this one.
        ASSERT_TRUE(StepUntil([&] { return Child(mgr, name) == nullptr; }));
        EXPECT_NEAR(clock().Time() - start, c.lifetime, 2.5 * kFrameDelta) << c.key;
    }
}

TEST_F(AudioPlay, VolumeRateAppliesToOneShotsAndPooledCombatSoundsOnly) {
    Sound("shot", 0.3);
    Sound("hum", 0.3);
    Rows({AudioRow("shot001", "shot", 1, 4, 0.8f), AudioRow("hum001", "hum", 0, 4, 0.8f)});
    GameAudioMgr& mgr = Start();
    struct Case {
        const char* key;
        SoundType type;
        float volume;
    };
    // The row volume is 0.8 and the rate 0.5, so 0.4 means the rate was applied and 0.8 that it
    // was not.
    const Case cases[] = {
        {"shot001", SoundType::Combat, 0.4f},  // ring one-shot
        {"shot001", SoundType::UI, 0.4f},      // temporary one-shot
        {"shot001", SoundType::System, 0.4f},  //
        {"hum001", SoundType::Combat, 0.4f},   // pooled combat
        {"hum001", SoundType::UI, 0.8f},       // pooled, the rate is not applied
        {"hum001", SoundType::System, 0.8f},
    };
    for (const Case& c : cases) {
        // Each case reads the first event in the log, so events from the case before must be
        // cleared.
        recordedAudio().Clear();
        mgr.PlayAudio(c.key, {0, 0, 0}, c.type, 0, 0.5f);
        ASSERT_TRUE(StepUntil([&] { return !recordedAudio().Events().empty(); })) << c.key;
        EXPECT_FLOAT_EQ(recordedAudio().Events().front().volume, c.volume)
            << c.key << " as " << static_cast<int>(c.type);
    }
}

// The same one-shot key runs on both the ring and a temporary object, with a pooled sound beside
// them. Stopping the one-shot by name must empty its ring source and leave the other two playing.
TEST_F(AudioPlay, StopByNameSilencesTheRingButNotATemporaryOneShot) {
    Sound("zap", 2.0);
    Sound("trophy", 2.0);
    Rows({AudioRow("zap001", "zap", 1, 4), AudioRow("trophy001", "trophy", 0, 1)});
    GameAudioMgr& mgr = Start();
    mgr.PlayCombatAudio("zap001", {0, 0, 0});
    // The first combat one-shot of a run uses ring position 1, not 0.
    ASSERT_TRUE(StepUntil([&] { return mgr.CombatRing()[1]->OneShotCount() == 1; }));
    mgr.PlayUIAudio("zap001");
    mgr.PlayUIAudio("trophy001");
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    eng::AudioSource* temp = nullptr;
    for (eng::Transform* child : mgr.AudioRoot()->GetTransform().Children())
        if (child->GetObject().Name().starts_with("OneShotTempSource_"))
            temp = child->GetObject().GetComponent<eng::AudioSource>();
    ASSERT_NE(temp, nullptr);

    mgr.StopSfxByName("zap001");
    EXPECT_EQ(mgr.CombatRing()[1]->OneShotCount(), 0u);
    EXPECT_EQ(temp->OneShotCount(), 1u) << "temporary one-shots keep playing";
    EXPECT_EQ(mgr.RunningSources().size(), 1u) << "another template's pooled sound keeps playing";

    // Stopping a pooled sound gives its source back to the free queue at once, without the wait
    // that follows a normal playback.
    mgr.StopSfxByName("trophy001");
    EXPECT_TRUE(mgr.RunningSources().empty());
    EXPECT_EQ(mgr.FreeCount(SoundType::UI, "trophy"), 1u);

    mgr.StopSfxByName("");
    mgr.StopSfxByName("nothing");
    EXPECT_EQ(Errors("停止音效失败：音效名称为空"), 1);
    EXPECT_EQ(Errors("停止音效失败：未找到配置 nothing"), 1);
}

// Music, a pooled sound, a ring one-shot and a temporary one-shot all play at the time of the
// pause. Music and the pooled sound must hold their place, while the ring goes on.
TEST_F(AudioPlay, PauseAllHoldsMusicAndPooledSoundsAndResumeContinuesWhereTheyPaused) {
    Sound("song", 10.0);
    Sound("whirl", 4.0);
    Sound("zap", 3.0);
    Rows({AudioRow("song001", "song", 0, 1, 0.6f, 1), AudioRow("whirl001", "whirl", 0, 4),
          AudioRow("zap001", "zap", 1, 4)});
    GameAudioMgr& mgr = Start();
    mgr.PlayBGM("song001", 0.f);
    ASSERT_TRUE(StepUntil([&] { return mgr.BgmSource() && mgr.BgmSource()->IsPlaying(); }));
    mgr.PlayCombatAudio("whirl001", {0, 0, 0});
    mgr.PlayCombatAudio("zap001", {0, 0, 0});
    mgr.PlayUIAudio("zap001");
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    Step(5);
    mgr.PauseAll();
    eng::AudioSource* pooled = mgr.RunningSources().front();
    const double bgmAt = mgr.BgmSource()->PlaybackTime();
    const double pooledAt = pooled->PlaybackTime();
    Step(20);
    EXPECT_TRUE(mgr.BgmSource()->IsPaused());
    EXPECT_TRUE(pooled->IsPaused());
    EXPECT_DOUBLE_EQ(pooled->PlaybackTime(), pooledAt);
    EXPECT_EQ(mgr.CombatRing()[1]->OneShotCount(), 1u) << "the ring keeps sounding";
    EXPECT_FALSE(mgr.CombatRing()[1]->IsPaused());

    mgr.ResumeAll();
    EXPECT_TRUE(mgr.BgmSource()->IsPlaying());
    // Exact equality works because no frame is stepped between ResumeAll and this check.
    EXPECT_DOUBLE_EQ(mgr.BgmSource()->PlaybackTime(), bgmAt);
    EXPECT_TRUE(pooled->IsPlaying());
    EXPECT_DOUBLE_EQ(pooled->PlaybackTime(), pooledAt);
}

// The second half plays the sound again after the reset to show that the emptied manager still
// works with its remade ring.
TEST_F(AudioPlay, ResetClearsEveryPoolCountAndTemplateAndRemakesTheRing) {
    Sound("whirl", 4.0);
    Sound("zap", 1.0);
    Rows({AudioRow("whirl001", "whirl", 0, 4), AudioRow("zap001", "zap", 1, 4)});
    GameAudioMgr& mgr = Start();
    mgr.PlayCombatAudio("whirl001", {0, 0, 0});
    mgr.PlayCombatAudio("whirl001", {0, 0, 0});
    mgr.PlayUIAudio("zap001");
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 2; }));
    EXPECT_EQ(mgr.GetTotalInstances(SoundType::Combat, "whirl"), 2);
    // These pointers serve for comparison only; the reset destroys the sources they point to.
    std::vector<eng::AudioSource*> oldRing = mgr.CombatRing();

    mgr.OnSceneUnload();
    EXPECT_TRUE(mgr.RunningSources().empty());
    EXPECT_EQ(mgr.GetTotalInstances(SoundType::Combat, "whirl"), 0);
    EXPECT_EQ(mgr.KeptHandleCount(), 0u);
    EXPECT_FALSE(mgr.IsTemplateLoaded("whirl"));
    ASSERT_EQ(mgr.CombatRing().size(), 6u);
    EXPECT_NE(mgr.CombatRing()[0], oldRing[0]);
    EXPECT_EQ(mgr.CurrentOneShotIndex(), 0);
    // Destroyed objects leave the tree during this frame. Before it, the old and new ring sources
    // would stand side by side under the same names and Child could find the old one.
    Step();
    EXPECT_EQ(Child(mgr, "whirl(Clone)"), nullptr);
    EXPECT_EQ(Child(mgr, "CombatOneShotSource_5")->GetComponent<eng::AudioSource>(),
              mgr.CombatRing()[5]);
    for (eng::Transform* child : mgr.AudioRoot()->GetTransform().Children())
        EXPECT_FALSE(child->GetObject().Name().starts_with("OneShotTempSource_"))
            << "a reset ends temporary one-shots";

    mgr.PlayCombatAudio("whirl001", {0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    // One load each for whirl and zap before the reset, and a second for whirl after it.
    EXPECT_EQ(mgr.LoadsStarted(), 3);
}

TEST_F(AudioPlay, TwoPlaysOfAnUnloadedTemplateShareOneLoadAndOneKeptHandle) {
    Sound("hum", 1.0);
    Rows({AudioRow("hum001", "hum", 0, 4)});
    GameAudioMgr& mgr = Start();
    // A load of three frames is still under way when the second request comes, so the two requests
    // overlap.
    eng::Engine::Current()->Assets().SetLoadFrames(3);
    mgr.PlayUIAudio("hum001");
    mgr.PlayUIAudio("hum001");
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 2; }));
    EXPECT_EQ(mgr.LoadsStarted(), 1);
    EXPECT_EQ(mgr.KeptHandleCount(), 1u);
    EXPECT_EQ(mgr.GetTotalInstances(SoundType::UI, "hum"), 2);
}

TEST_F(AudioPlay, FailuresLogTheirLinesAndPlayNothing) {
    Sound("bare", 0, /*withSource=*/false);
    Sound("mute", -1);
    // Each row fails in its own way: missing and gone have no template, bare has a template
    // without a source, mute has a source without a clip, and notatemplate names a text asset. The
    // one-shot flag decides which route reports the problem.
    Rows({AudioRow("missing001", "missing", 0, 4), AudioRow("bare001", "bare", 0, 4),
          AudioRow("gone001", "gone", 1, 4), AudioRow("mute001", "mute", 1, 4),
          AudioRow("text001", "notatemplate", 0, 4)});
    content.Write("Bundles/Sounds/notatemplate.txt", "text");
    GameAudioMgr& mgr = Start();
    struct Case {
        std::function<void()> play;
        std::string line;
    };
    // The calls are stored and run one by one in the loop, so each expected line is tied to the
    // call that caused it.
    const Case cases[] = {
        {[&] { mgr.PlayUIAudio(""); }, "播放音效失败：音效名称为空"},
        {[&] { mgr.PlayUIAudio("nokey"); }, "音效配置不存在: nokey"},
        {[&] { mgr.PlayUIAudio("missing001"); }, "音效加载失败: missing"},
        {[&] { mgr.PlayUIAudio("bare001"); }, "音效预制体缺少AudioSource: bare"},
        {[&] { mgr.PlayUIAudio("gone001"); }, "PlayAudioWithOneShot音效未加载或者不存在: gone"},
        {[&] { mgr.PlayUIAudio("mute001"); }, "PlayAudioWithOneShot音效预制体缺少Clip: mute"},
        {[&] { mgr.PlayUIAudio("text001"); }, "音效预制体为空: notatemplate"},
        {[&] { mgr.PreloadAudios(SoundType::UI, {}).Forget(); },
         "预加载音效失败：音效名称列表为空"},
    };
    for (const Case& c : cases) {
        c.play();
        // The count must be exactly 1, so a line logged twice in one frame fails as well as one
        // never logged.
        EXPECT_TRUE(StepUntil([&] { return Errors(c.line) == 1; }, 60)) << c.line;
    }
    EXPECT_TRUE(mgr.RunningSources().empty());
    EXPECT_EQ(recordedAudio().Count(eng::AudioEventKind::Play), 0u);
    EXPECT_EQ(recordedAudio().Count(eng::AudioEventKind::OneShot), 0u);
    EXPECT_EQ(Errors("InstantiateAudioSource音效不存在: missing"), 1)
        << "the failed load is followed by the copy's error";
}

TEST_F(AudioPlay, ASecondManagerRemovesItselfAndLeavesTheFirstUntouched) {
    Sound("hum", 1.0);
    Rows({AudioRow("hum001", "hum", 0, 4)});
    GameAudioMgr& mgr = Start();
    mgr.PlayUIAudio("hum001");
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    // Waking while an Instance exists makes the newcomer remove its object by the next frame. The
    // copy reference must not be used after the Step below.
    auto& copy = world().CreateObject("Copy").AddComponent<GameAudioMgr>();
    (void)copy;
    Step();
    EXPECT_EQ(world().Find("Copy"), nullptr);
    EXPECT_EQ(GameAudioMgr::Instance, &mgr);
    EXPECT_EQ(mgr.RunningSources().size(), 1u);
    EXPECT_TRUE(mgr.RunningSources().front()->IsPlaying());
}

// ---- music ----

TEST_F(AudioPlay, MusicStartsAfterItsDelayOnGameTimeAndOnlyTheLastRequestPlays) {
    Sound("song_a", 10.0);
    Sound("song_b", 10.0);
    Rows({AudioRow("a001", "song_a", 0, 1, 0.6f, 1), AudioRow("b001", "song_b", 0, 1, 0.7f, 1)});
    GameAudioMgr& mgr = Start();
    mgr.PlayBGM("a001", 0.5f);
    const double start = clock().Time();
    ASSERT_TRUE(StepUntil([&] { return mgr.BgmSource() && mgr.BgmSource()->IsPlaying(); }));
    const double waited = clock().Time() - start;
    EXPECT_GE(waited, 0.5);
    // The load starts after the delay, so the upper bound allows ten frames on top of the 0.5
    // seconds.
    EXPECT_LT(waited, 0.5 + 10 * kFrameDelta) << "the delay plus the load";
    eng::AudioSource* bgm = mgr.BgmSource();
    EXPECT_EQ(bgm->GetObject().Name(), "BGM_Source");
    EXPECT_EQ(bgm->Clip()->name, "song_a_clip");
    EXPECT_TRUE(bgm->Loop());
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.6f);
    EXPECT_EQ(bgm->OutputGroup(), mixer->FindGroup("Music"));

    // Asking for the song that is already playing does not let it continue: it stops and waits out
    // the delay again.
    mgr.PlayBGM("a001", 0.5f);
    EXPECT_FALSE(bgm->IsPlaying()) << "the reset stops the music at once";
    // Ten frames are shorter than the 0.5 second delay, so the second request for song_a is still
    // waiting when song_b replaces it. That is why song_a's clip is recorded as played once
    // although it was requested twice.
    Step(10);
    mgr.PlayBGM("b001", 0.5f);
    ASSERT_TRUE(StepUntil([&] { return bgm->IsPlaying(); }));
    EXPECT_EQ(bgm->Clip()->name, "song_b_clip");
    EXPECT_EQ(mgr.BgmSource(), bgm) << "one music source for the run";
    EXPECT_EQ(recordedAudio().Count(eng::AudioEventKind::Play, "song_a_clip"), 1u);
    // The list holds each request, including the one that was replaced before it played.
    EXPECT_EQ(mgr.BgmRequests().size(), 3u);

    // Called with false, StopBGM leaves the music playing. StopAllAudio further down stops it and
    // also takes the clip off the source.
    mgr.StopBGM(false);
    EXPECT_TRUE(bgm->IsPlaying());
    mgr.PauseBGM();
    EXPECT_TRUE(bgm->IsPaused());
    mgr.ResumeBGM();
    EXPECT_TRUE(bgm->IsPlaying());
    mgr.StopAllAudio();
    EXPECT_FALSE(bgm->IsPlaying());
    EXPECT_EQ(bgm->Clip(), nullptr);
}

// The request resets all sounds before it fails on the missing row, so a wrong music key still
// silences the pooled sounds that were playing.
TEST_F(AudioPlay, MusicWithoutARowStopsAllSoundAndWarns) {
    Sound("whirl", 4.0);
    Sound("bare", 0, false);
    Rows({AudioRow("whirl001", "whirl", 0, 4), AudioRow("bare001", "bare", 0, 1, 1.f, 1),
          AudioRow("lost001", "lost", 0, 1, 1.f, 1)});
    GameAudioMgr& mgr = Start();
    mgr.PlayCombatAudio("whirl001", {0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return mgr.RunningSources().size() == 1; }));
    // Holds the source without keeping it alive: once the object is destroyed the reference reads
    // as null, where a plain pointer would dangle.
    eng::Ref<eng::AudioSource> whirl(mgr.RunningSources().front());
    mgr.PlayBGM("nosuchmusic");
    EXPECT_TRUE(mgr.RunningSources().empty());
    Step();
    EXPECT_EQ(whirl.Get(), nullptr);
    EXPECT_EQ(Errors("BGM[nosuchmusic]没有配置"), 1);

    mgr.PlayBGM("bare001");
    EXPECT_TRUE(StepUntil([&] { return Errors("BGM预制体缺少 AudioClip: bare") == 1; }));
    mgr.PlayBGM("lost001");
    EXPECT_TRUE(StepUntil([&] { return Errors("BGM预制体未加载: lost") == 1; }));
}

TEST_F(AudioPlay, PreloadMakesHalfTheCapAheadAndNothingForLoadedTemplates) {
    const int caps[] = {1, 2, 3, 5, 6, 0};
    // Half the cap rounded down, but at least 1 when the cap is above 0: caps 1, 2 and 3 give 1,
    // cap 5 gives 2, cap 6 gives 3, and cap 0 gives none.
    const std::size_t ahead[] = {1, 1, 1, 2, 3, 0};
    std::vector<F::Audio> rows;
    std::vector<std::string> keys;
    for (int cap : caps) {
        Sound(fmt::format("cap{}", cap), 1.0);
        rows.push_back(AudioRow(fmt::format("cap{}key", cap), fmt::format("cap{}", cap), 0, cap));
        keys.push_back(fmt::format("cap{}key", cap));
    }
    Sound("once", 1.0);
    rows.push_back(AudioRow("oncekey", "once", 1, 4));
    keys.push_back("oncekey");
    keys.push_back("nokey");
    Rows(rows);
    GameAudioMgr& mgr = Start();
    bool done = false;
    // The coroutine reaches its captures through this lambda object, so run has to stay in scope
    // until done is set; a temporary lambda would leave it with dangling references.
    auto run = [&]() -> eng::Task<> {
        co_await mgr.PreloadAudios(SoundType::Combat, keys);
        done = true;
    };
    run().Forget();
    ASSERT_TRUE(StepUntil([&] { return done; }));
    for (std::size_t i = 0; i < std::size(caps); ++i) {
        const std::string name = fmt::format("cap{}", caps[i]);
        EXPECT_EQ(mgr.FreeCount(SoundType::Combat, name), ahead[i]) << name;
        EXPECT_TRUE(mgr.IsTemplateLoaded(name));
    }
    // One-shots play without pooled copies, so preloading loads their template and makes no
    // source.
    EXPECT_EQ(mgr.FreeCount(SoundType::Combat, "once"), 0u);
    EXPECT_TRUE(mgr.IsTemplateLoaded("once"));

    done = false;
    run().Forget();
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_EQ(mgr.FreeCount(SoundType::Combat, "cap6"), 3u) << "already loaded: none more";
    // Six capped sounds and the one-shot make seven loads. The key without a row starts none, and
    // the second run adds none.
    EXPECT_EQ(mgr.LoadsStarted(), 7);
}

TEST_F(AudioPlay, MatchPreloadTakesTheCoreKeysThenEachSeatsRoleSoundsOnce) {
    std::vector<F::Audio> rows;
    for (const char* key :
         {"end5s001", "revive5s001", "combatwin001", "combatlose001", "commonclick001"})
        rows.push_back(AudioRow(key, std::string("core_") + key, 1, 1));
    for (const char* key : {"shotA", "diveA", "hitA", "shotB", "hitB"})
        rows.push_back(AudioRow(key, std::string("role_") + key, 1, 1));
    Rows(rows);
    auto role = [](int id, std::string shot, std::string dive, std::string hit) {
        auto r = Blank<F::Role>();
        r.Id = id;
        r.ShotSfx = std::move(shot);
        r.DiveSfx = std::move(dive);
        r.BulletHitSfx = std::move(hit);
        return r;
    };
    auto level = [](int id) {
        auto r = Blank<F::RoleLevel>();
        r.Id = id;
        // The leading digits are the role: 1001001 / 1000 gives 1001.
        r.RoleId = id / 1000;
        return r;
    };
    // Encodes a list of any row type the way Rows does for audio, and stores it under the given
    // file name. It must run before Start, which reads the stored files.
    auto put = [&](const char* file, const auto& list) {
        cfg::TableByteWriter w;
        w.WriteSize(static_cast<std::int32_t>(list.size()));
        for (const auto& row : list)
            row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
        PutTable(file, w.Take());
    };
    put("ferrowick_tbrole", std::vector<F::Role>{role(1001, "shotA", "diveA", "hitA"),
                                                 role(1002, "shotB", "", "hitB")});
    put("ferrowick_tbrolelevel", std::vector<F::RoleLevel>{level(1001001), level(1002001)});
    // Templates the rows name, so the loads succeed.
    for (const auto& r : rows)
        Sound(r.PrefabName, 0.2);
    GameAudioMgr& mgr = Start();
    auto& room = GameDataMgr::Instance().mRoomData;
    struct Case {
        std::vector<int> levels;
        int loads;
    };
    // Five core sounds are loaded in each case. Six seats with the same role add its three sounds
    // once, giving 8; the role with an empty dive sound adds two, giving 7; a level id without a
    // row adds nothing, leaving 5.
    const Case cases[] = {{{1001001, 1001001, 1001001, 1001001, 1001001, 1001001}, 8},
                          {{1002001}, 7},
                          {{9999999}, 5}};
    for (const Case& c : cases) {
        room.PlayerIdList = std::vector<int>{};
        room.InfoDic.emplace();
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            room.PlayerIdList->push_back(static_cast<int>(i) + 1);
            (*room.InfoDic)[static_cast<int>(i) + 1].RoleConfigId = c.levels[i];
        }
        // Unloads the templates of the case before, since loaded ones start no new load. The load
        // counter keeps running over a reset, so each case measures from its own starting value.
        mgr.OnSceneUnload();
        const int before = mgr.LoadsStarted();
        bool done = false;
        auto run = [&]() -> eng::Task<> {
            co_await mgr.PreloadCombatAudiosForRoomAsync();
            done = true;
        };
        run().Forget();
        ASSERT_TRUE(StepUntil([&] { return done; }));
        EXPECT_EQ(mgr.LoadsStarted() - before, c.loads);
    }
}

}  // namespace

namespace {

// Here the manager comes from scene data and not from Start, so groups are given as names and have
// to be found in the mixer asset. The unknown name Nowhere leaves its group null and logs one
// line, while the other fields are still set.
TEST_F(AudioPlay, SceneSetsTheMixerGroupsAndRingSizeByName) {
    content.Write("Resources/MainMixer.mixer.json", R"({
      "root": {"name": "Master", "children": [
        {"name": "Music"}, {"name": "SFX", "children": [{"name": "Combat"}, {"name": "UI"}]}]},
      "exposed": {"Master_Volume": "Master"}})");
    content.Write("Scenes/scenes.json", R"({"scenes": ["Boot"]})");
    content.Write("Scenes/Boot.scene.json", R"({"objects": [{"id": 1, "name": "GameAudioMgr",
      "components": [{"id": 2, "type": "Marrowfen.Quillory.GameAudioMgr", "fields": {
        "Mixer": {"asset": "MainMixer"}, "bgmGroup": "Music", "combatGroup": "Combat",
        "uiGroup": "UI", "systemGroup": "Nowhere", "combatOneShotPoolSize": 3}}]}]})");
    BuildContent();
    auto handle = eng::Engine::Current()->Assets().LoadBuiltInSceneAsync("Boot");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    Step(2);
    GameAudioMgr* mgr = GameAudioMgr::Instance;
    ASSERT_NE(mgr, nullptr);
    ASSERT_NE(mgr->Mixer, nullptr);
    EXPECT_EQ(mgr->bgmGroup, mgr->Mixer->FindGroup("Music"));
    EXPECT_EQ(mgr->combatGroup, mgr->Mixer->FindGroup("Combat"));
    EXPECT_EQ(mgr->uiGroup, mgr->Mixer->FindGroup("UI"));
    EXPECT_EQ(mgr->systemGroup, nullptr);
    EXPECT_EQ(Errors("unknown mixer group \"Nowhere\""), 1);
    ASSERT_EQ(mgr->CombatRing().size(), 3u);
    EXPECT_EQ(mgr->CombatRing()[0]->OutputGroup(), mgr->combatGroup);
    // Starts at a value that cannot pass the check below, so a read that leaves it untouched is
    // noticed.
    float db = 1.f;
    EXPECT_TRUE(mgr->Mixer->GetFloat("Master_Volume", db));
    // -1.938 decibels is 20 * log10(0.8), a linear volume of 0.8.
    EXPECT_NEAR(db, -1.938f, 1e-3) << "the default volume applied on the first frame";
}

}  // namespace

namespace {

// A cap of 2 gives one source made ahead. The first play uses it, so the second has to start a
// copy, and the reset comes before that copy arrives. When it does arrive it must be discarded,
// neither counted nor left under the audio root.
TEST_F(AudioPlay, ACopyStillInFlightAtAResetIsRemovedWhenItArrives) {
    Sound("hum", 2.0);
    Rows({AudioRow("hum001", "hum", 0, 2)});
    GameAudioMgr& mgr = Start();
    bool done = false;
    const std::vector<std::string> keys = {"hum001"};
    auto preload = [&]() -> eng::Task<> {
        co_await mgr.PreloadAudios(SoundType::UI, keys);
        done = true;
    };
    preload().Forget();
    ASSERT_TRUE(StepUntil([&] { return done; }));
    mgr.PlayUIAudio("hum001");  // takes the source made ahead
    mgr.PlayUIAudio("hum001");  // starts a copy
    mgr.OnSceneUnload();
    // Gives the pending copy time to arrive; checking at once would pass even if it were kept
    // later.
    Step(5);
    for (eng::Transform* child : mgr.AudioRoot()->GetTransform().Children())
        EXPECT_NE(child->GetObject().Name().rfind("hum", 0), 0u) << child->GetObject().Name();
    EXPECT_TRUE(mgr.RunningSources().empty());
    EXPECT_EQ(mgr.GetTotalInstances(SoundType::UI, "hum"), 0);
}

}  // namespace
