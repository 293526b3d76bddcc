/*
 * Checks how the audio manager turns volumes from 0 to 1 into mixer decibels, stores them in the
 * preferences and binds click sounds to buttons. A test builds a manager in the fixture's world
 * and calls Step() to run its first frame, which applies the stored volumes and starts the
 * listening for volume messages. The log and the list of played sounds are counted from the start,
 * so later expectations in a test are running totals.
 */
#include "Hotfix/GameAudioMgr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <fmt/format.h>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/ui/controls.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::ClickSfxBoundMarker;
using Marrowfen::Quillory::GameAudioMgr;
namespace UIEventDefine = Marrowfen::Quillory::UIEventDefine;

// Matched as a substring of the log, so the manager's wording must agree. It says that the
// parameter is empty or no mixer is assigned.
const char* kWarning = "设置音量失败：参数为空或混音器未赋值";
// Each name is both a preference key and an exposed parameter of the mixer built by MainMixer().
const char* kKeys[] = {"Master_Volume", "BGM_Volume", "SFX_Volume"};

std::shared_ptr<eng::AudioMixer> MainMixer() {
    std::string error;
    std::shared_ptr<eng::AudioMixer> mixer = eng::AudioMixer::FromJson(R"({
      "root": {"name": "Master", "children": [
        {"name": "Music"},
        {"name": "SFX", "children": [{"name": "Combat"}, {"name": "UI"}, {"name": "System"}]}]},
      "exposed": {"Master_Volume": "Master", "BGM_Volume": "Music", "SFX_Volume": "SFX"}})",
                                                                       error);
    EXPECT_NE(mixer, nullptr) << error;
    return mixer;
}

class GameAudioMgrTest : public EngineTest {
protected:
    // The mixer is assigned after AddComponent but before any Step(), in time for the first frame
    // to apply the volumes.
    GameAudioMgr& Manager(bool withMixer = true) {
        auto& mgr = world().CreateObject("GameAudioMgr").AddComponent<GameAudioMgr>();
        if (withMixer)
            mgr.Mixer = MainMixer();
        return mgr;
    }

    float Db(GameAudioMgr& mgr, const char* name) {
        float db = 99.f;
        EXPECT_TRUE(mgr.Mixer->GetFloat(name, db)) << name;
        return db;
    }

    int Warnings() {
        int n = 0;
        for (const auto& m : logs().messages)
            if (m.type == eng::LogType::Warning && m.text.find(kWarning) != std::string::npos)
                ++n;
        return n;
    }

    int Clicks(GameAudioMgr& mgr) {
        int n = 0;
        for (const auto& p : mgr.Played())
            if (p.key == "commonclick001" && p.type == GameAudioMgr::SoundType::UI)
                ++n;
        return n;
    }
};

TEST_F(GameAudioMgrTest, FirstFrameAppliesStoredVolumesOrTheDefaultAndWritesThemBack) {
    struct Case {
        bool stored;
        float value;
        float expectedDb;
        float expectedStored;
    };
    // Decibels are 20 * log10(value) with a floor of -80: 0.8 gives -1.9382 and 0.25 gives
    // -12.0412, while 0, which has no logarithm, gives -80. With nothing stored, 0.8 is used and
    // written back.
    const Case cases[] = {
        {false, 0.f, -1.9382f, 0.8f},    {true, 0.f, -80.f, 0.f}, {true, 1.f, 0.f, 1.f},
        {true, 0.25f, -12.0412f, 0.25f}, {true, 7.f, 0.f, 1.f},  // a stored value outside 0..1 is
                                                                 // clamped on the way in
    };
    for (const Case& c : cases) {
        // A manager left from the previous case would make the next one a second manager, which
        // destroys its own object.
        Rebuild(DefaultOptions());
        for (const char* key : kKeys)
            if (c.stored)
                engine().Prefs().SetFloat(key, c.value);
        GameAudioMgr& mgr = Manager();
        for (const char* key : kKeys)
            EXPECT_FLOAT_EQ(Db(mgr, key), 0.f) << "asset values until the first frame";
        Step();
        for (const char* key : kKeys) {
            EXPECT_NEAR(Db(mgr, key), c.expectedDb, 1e-3) << key << " " << c.value;
            ASSERT_TRUE(engine().Prefs().HasKey(key));
            EXPECT_FLOAT_EQ(engine().Prefs().GetFloat(key, -1.f), c.expectedStored);
        }
    }
}

TEST_F(GameAudioMgrTest, VolumeMessagesAreClampedStoredAndApplied) {
    GameAudioMgr& mgr = Manager();
    Step();
    struct Case {
        const char* name;
        float value;
        float stored;
        float db;
    };
    // Clamping comes before storing, so 1.5 is kept as 1 and -0.2 as 0. The value 0.0001 is stored
    // unchanged and lands exactly on the floor: 20 * log10(0.0001) = -80.
    const Case cases[] = {
        {"BGM_Volume", 1.5f, 1.f, 0.f},
        {"BGM_Volume", -0.2f, 0.f, -80.f},
        {"SFX_Volume", 0.5f, 0.5f, -6.0206f},
        {"Master_Volume", 0.0001f, 0.0001f, -80.f},
    };
    for (const Case& c : cases) {
        UIEventDefine::SetAudioMixerVolume::SendEventMessage(c.name, c.value);
        EXPECT_FLOAT_EQ(engine().Prefs().GetFloat(c.name, -1.f), c.stored) << c.value;
        EXPECT_NEAR(Db(mgr, c.name), c.db, 1e-3) << c.value;
    }
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(GameAudioMgrTest, BadVolumeRequestsWarnAndStoreNothing) {
    GameAudioMgr& mgr = Manager();
    Step();
    // The preference becomes 0.3 while the mixer stays at the 0.8 from the first frame, so the
    // last checks can tell that a rejected request changed neither.
    engine().Prefs().SetFloat("BGM_Volume", 0.3f);
    UIEventDefine::SetAudioMixerVolume::SendEventMessage("", 0.5f);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_FALSE(engine().Prefs().HasKey(""));
    mgr.SetMixerVolume("BGM_Volume", NAN);
    EXPECT_EQ(Warnings(), 2);
    EXPECT_FLOAT_EQ(engine().Prefs().GetFloat("BGM_Volume"), 0.3f);
    EXPECT_NEAR(Db(mgr, "BGM_Volume"), -1.9382f, 1e-3);
}

// One warning comes from each of the three keys, and the default 0.8 isn't stored without a mixer.
TEST_F(GameAudioMgrTest, ManagerWithoutMixerWarnsThreeTimesOnItsFirstFrameAndStoresNothing) {
    Manager(false);
    Step();
    EXPECT_EQ(Warnings(), 3);
    for (const char* key : kKeys)
        EXPECT_FALSE(engine().Prefs().HasKey(key)) << key;
}

// The early 0.1 is dropped, not queued: the first frame stores the default 0.8.
TEST_F(GameAudioMgrTest, VolumeMessageBeforeTheFirstFrameIsNotHeard) {
    GameAudioMgr& mgr = Manager();
    UIEventDefine::SetAudioMixerVolume::SendEventMessage("SFX_Volume", 0.1f);
    EXPECT_FALSE(engine().Prefs().HasKey("SFX_Volume"));
    EXPECT_FLOAT_EQ(Db(mgr, "SFX_Volume"), 0.f);
    Step();
    EXPECT_FLOAT_EQ(engine().Prefs().GetFloat("SFX_Volume"), 0.8f);
}

TEST_F(GameAudioMgrTest, DestroyedManagerStopsListening) {
    GameAudioMgr& mgr = Manager();
    Step();
    std::shared_ptr<eng::AudioMixer> mixer = mgr.Mixer;
    eng::Destroy(mgr.GetObject());
    Step();
    EXPECT_EQ(GameAudioMgr::Instance, nullptr);
    UIEventDefine::SetAudioMixerVolume::SendEventMessage("SFX_Volume", 0.1f);
    EXPECT_FLOAT_EQ(engine().Prefs().GetFloat("SFX_Volume"), 0.8f);
}

TEST_F(GameAudioMgrTest, ButtonsAreBoundOnceInactiveOnesIncluded) {
    GameAudioMgr& mgr = Manager();
    Step();
    auto& shown = world().CreateObject("Shown").AddComponent<eng::ui::Button>();
    eng::GameObject& hiddenParent = world().CreateObject("Hidden");
    auto& hidden =
        world().CreateObject("Inner", &hiddenParent.GetTransform()).AddComponent<eng::ui::Button>();
    hiddenParent.SetActive(false);

    GameAudioMgr::BindBtnClickAudio();
    // The second call must add no handler to a button that is already marked, or one click would
    // play twice.
    GameAudioMgr::BindBtnClickAudio();
    EXPECT_NE(shown.GetObject().GetComponent<ClickSfxBoundMarker>(), nullptr);
    EXPECT_NE(hidden.GetObject().GetComponent<ClickSfxBoundMarker>(), nullptr);
    EXPECT_EQ(shown.OnClick().Count(), 1);
    EXPECT_EQ(hidden.OnClick().Count(), 1);

    shown.Click();
    EXPECT_EQ(Clicks(mgr), 1);

    // A button made after the call is bound by the next one.
    auto& later = world().CreateObject("Later").AddComponent<eng::ui::Button>();
    later.Click();
    EXPECT_EQ(Clicks(mgr), 1);
    GameAudioMgr::BindBtnClickAudio();
    later.Click();
    EXPECT_EQ(Clicks(mgr), 2);
    EXPECT_EQ(shown.OnClick().Count(), 1);
}

TEST_F(GameAudioMgrTest, ClickWithoutALiveManagerPlaysNothing) {
    auto& button = world().CreateObject("Button").AddComponent<eng::ui::Button>();
    // Binding needs no manager, because the handler looks one up at click time. The silent click
    // isn't replayed once a manager exists: the count is 1, not 2.
    GameAudioMgr::BindBtnClickAudio();
    ASSERT_EQ(GameAudioMgr::Instance, nullptr);
    button.Click();  // must not crash
    GameAudioMgr& mgr = Manager();
    button.Click();
    EXPECT_EQ(Clicks(mgr), 1);
}

TEST_F(GameAudioMgrTest, SecondManagerDestroysItsOwnObject) {
    GameAudioMgr& first = Manager();
    eng::GameObject& second = world().CreateObject("Second");
    second.AddComponent<GameAudioMgr>();
    Step();
    EXPECT_EQ(GameAudioMgr::Instance, &first);
    EXPECT_EQ(world().Find("Second"), nullptr);
}

TEST_F(GameAudioMgrTest, TemplateNamesUseTheBaseOrADrawnTwoDigitVariant) {
    EXPECT_EQ(GameAudioMgr::GetPrefabName("hit", 0), "hit");
    EXPECT_EQ(GameAudioMgr::GetPrefabName("hit", 1), "hit");
    std::set<std::string> seen;
    // With an even draw, 2000 rounds leave next to no chance of missing one of the names hit_01 to
    // hit_12.
    for (int i = 0; i < 2000; ++i)
        seen.insert(GameAudioMgr::GetPrefabName("hit", 12));
    std::set<std::string> expected;
    for (int n = 1; n <= 12; ++n)
        expected.insert(fmt::format("hit_{:02}", n));
    EXPECT_EQ(seen, expected);
}

TEST_F(GameAudioMgrTest, AudioIdListsSkipEmptyAndRepeatedKeys) {
    std::vector<std::string> list{"commonclick001"};
    GameAudioMgr::CollectCoreCombatAudioIds(list);
    // Of these five, just shot_a and hit_a are added: the empty key is skipped, end5s001 is
    // already in from the core combat ids, and the second shot_a is a repeat.
    for (const char* key : {"", "shot_a", "end5s001", "shot_a", "hit_a"})
        GameAudioMgr::TryAddAudioId(list, key);
    const std::vector<std::string> expected{"commonclick001", "end5s001",      "revive5s001",
                                            "combatwin001",   "combatlose001", "shot_a",
                                            "hit_a"};
    EXPECT_EQ(list, expected);
}

}  // namespace
