/*
 * Checks the run that turns pending trophies into flying images and credits them to the player. A
 * test puts config rows in the tables, loads the profile with a pending count, builds a hub-like
 * tree and then steps frames while a listener records the time and the trophy total at each
 * refresh event. Images spread from the centre, fly to a target and credit on arrival, and a later
 * catch-up credits what is left, so the pending count and item 3 must add up at any point. Timings
 * are compared within a few frames, since waits end on frame boundaries.
 */
#include "Hotfix/Guide/TrophyAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"
#include "tests/support/wav_file.h"
#include "tools/tablec/table_access.h"

namespace {

namespace F = cfg::Ferrowick;
using profile_test::GameDataMgr;
namespace UIEventDefine = profile_test::UIEventDefine;

// Starts from a blank row, so the fields a test does not name keep their blank values.
F::GameConfig FloatRow(int id, std::vector<float> values, float single = 0.f) {
    auto row = profile_test::Blank<F::GameConfig>();
    row.Id = id;
    row.FloatParams = std::move(values);
    row.FloatParam = single;
    return row;
}

// A hub-like tree under a 1920 × 1080 overlay canvas: the fly-in's holder with its start point
// at the centre, the inactive trophy image, the mask, and a target at the upper left.
class TrophyAnimationTest : public profile_test::ProfileTest {
protected:
    // The rows must be in place before Start() loads the tables. Row 104 lists, in order, the
    // spread time, flight time, circle radius, start delay, gap between flights, start size and
    // end size: 0.5 s, 1.2 s, 300, 0.2 s, 0.1 s, 100 and 20.
    TrophyAnimationTest() {
        tables.Put(
            "ferrowick_tbgameconfig",
            std::vector<F::GameConfig>{profile_test::Cfg(2003, {1001001, 1, 500, 2, 10}),
                                       FloatRow(104, {0.5f, 1.2f, 300.f, 0.2f, 0.1f, 100.f, 20.f}),
                                       FloatRow(1007, {}, 1.5f)});
    }

    // Call this before Hub(): the component reads the pending count when it starts, on the first
    // frame after it is built. The listener notes a refresh even when the total did not change,
    // which lets tests count arrivals that credit nothing.
    void Start(int pending) {
        Load();
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::RegisterUiTypes(engine().Types());
        GameDataMgr::Instance().SetCachedTrophyNum(pending);
        Listen<UIEventDefine::UpdateTrophyView>([this](const auto&) {
            updates.push_back({Now(), GameDataMgr::Instance().GetItemNum(3)});
        });
    }

    double Now() { return eng::Engine::Current()->Clock().Time(); }

    // Equal anchors pin the box to one point of its parent and make `size` its real size; anchors
    // from 0 to 1 with size 0 make it fill the parent. The target uses the first kind, 200 right
    // of and 100 below the upper left corner.
    eng::GameObject& Box(eng::GameObject& parent, const char* name, glm::vec2 amin, glm::vec2 amax,
                         glm::vec2 pos, glm::vec2 size) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        auto& box = eng::ui::BoxOf(o);
        box.SetAnchors(amin, amax);
        box.SetPivot({0.5f, 0.5f});
        box.SetSizeDelta(size);
        box.SetAnchoredPosition(pos);
        return o;
    }

    // Builds the tree with the component; it starts on the next frame.
    TrophyAnimation& Hub(bool withImage = true) {
        // A second call reuses the canvas but builds a new holder, and `holder` then points to the
        // newest tree. Images() and MaskShown() look at that one.
        if (canvas == nullptr) {
            canvas = &world().CreateObject("Canvas");
            canvas->AddComponent<eng::ui::Canvas>();
        }
        holder = &Box(*canvas, "TrophyAnimation", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        eng::GameObject& mask = Box(*holder, "Mask", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        mask.AddComponent<eng::ui::Image>();
        // Starts hidden, so a test that finds it shown knows that the run did it.
        mask.SetActive(false);
        eng::GameObject& start =
            Box(*holder, "StartPos", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        eng::GameObject& image =
            Box(*holder, "ImgTrophy", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        image.AddComponent<eng::ui::Image>();
        // The image serves as the pattern for the clones. It stays inactive, which is how Images()
        // tells it from them.
        image.SetActive(false);
        eng::GameObject& target = Box(*holder, "Target", {0, 1}, {0, 1}, {200, -100}, {60, 60});
        // The component is added at the end and its references are set before any frame runs, so
        // it finds them filled in when it starts.
        auto& fly = holder->AddComponent<TrophyAnimation>();
        fly.mStartRT = eng::Ref<eng::ui::RectBox>(&eng::ui::BoxOf(start));
        fly.mTargetRT = eng::Ref<eng::ui::RectBox>(&eng::ui::BoxOf(target));
        // Without this the object exists but the reference stays null, as on a badly set up hub.
        if (withImage)
            fly.ImgTrophy = eng::Ref<eng::ui::Image>(image.GetComponent<eng::ui::Image>());
        fly.mMask = eng::Ref<eng::ui::Image>(mask.GetComponent<eng::ui::Image>());
        return fly;
    }

    // The clones the run made (the holder's children named like the image, active).
    std::vector<eng::GameObject*> Images() {
        // rfind with position 0 is a starts-with test, so a clone whose name carries an ending
        // after "ImgTrophy" still counts.
        std::vector<eng::GameObject*> out;
        for (eng::Transform* t : holder->GetTransform().Children())
            if (t->GetObject().ActiveSelf() && t->GetObject().Name().rfind("ImgTrophy", 0) == 0)
                out.push_back(&t->GetObject());
        return out;
    }

    bool MaskShown() { return holder->GetTransform().Find("Mask")->GetObject().ActiveSelf(); }

    struct Update {
        double time;
        int trophies;
    };
    // In order of arrival, so an index is the number of refreshes before it.
    std::vector<Update> updates;
    eng::GameObject* canvas = nullptr;
    eng::GameObject* holder = nullptr;
};

constexpr double kFrame = EngineTest::kFrameDelta;

TEST_F(TrophyAnimationTest, TenPendingSpreadFlyAndAreAllCredited) {
    Start(10);
    auto& fly = Hub();
    Step();  // the component starts
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(fly.remainingCount, 10);
    // The images appear a frame after the start, before any has moved, so their shared starting
    // point can be read.
    Step();
    const auto images = Images();
    ASSERT_EQ(images.size(), 10u);
    const glm::vec3 origin = images[0]->GetTransform().Position();
    // Each image starts spreading one frame after the one before it.
    std::vector<double> spreadAt(10, -1.0);
    // Ten images set off one frame apart, so twenty frames cover them all. The time kept for an
    // image is that of the first frame in which it is more than 0.001 from the origin; -1 means it
    // has not moved yet.
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        for (std::size_t i = 0; i < images.size(); ++i)
            if (spreadAt[i] < 0 &&
                glm::length(images[i]->GetTransform().Position() - origin) > 1e-3f)
                spreadAt[i] = Now();
    }
    for (std::size_t i = 1; i < images.size(); ++i)
        EXPECT_NEAR(spreadAt[i] - spreadAt[i - 1], kFrame, 1e-6) << i;

    // The first flight: one frame plus 0.5 + 0.2 s after the last spread began; each image is
    // credited about 1.3 s after its flight began, one every 0.1 s.
    const double firstFlight = spreadAt[9] + kFrame + 0.7;
    // The limit on the clock ends the loop if no trophy ever arrives, and the assertion after it
    // then reports that.
    while (updates.empty() && Now() < 10.0)
        Step();
    ASSERT_FALSE(updates.empty());
    EXPECT_NEAR(updates[0].time, firstFlight + 1.3, 3 * kFrame);
    // The first arrival credits a single trophy, not the whole pending count.
    EXPECT_EQ(updates[0].trophies, 1);
    StepSeconds(3.0);
    ASSERT_GE(updates.size(), 3u);
    EXPECT_NEAR(updates[1].time - updates[0].time, 0.1, 2 * kFrame);
    // The catch-up, 1.0 s after the last flight began (while the last flights are in the air),
    // credits the rest at once; the later arrivals credit nothing more but still refresh the hub
    // while the run's own count is above 0: ten arrivals and the catch-up.
    const double catchUp = firstFlight + 0.9 + 1.0;
    // Finds the first refresh at which the total reached 10, which is the catch-up. The updates
    // before it must count 1, 2, 3 and so on.
    std::size_t jump = 0;
    while (jump < updates.size() && updates[jump].trophies < 10)
        ++jump;
    ASSERT_LT(jump, updates.size());
    EXPECT_NEAR(updates[jump].time, catchUp, 0.15);
    for (std::size_t i = 0; i < jump; ++i)
        EXPECT_EQ(updates[i].trophies, static_cast<int>(i) + 1) << "one per arrival";
    // Arrivals begin 1.3 s after the first flight and the catch-up comes at 0.9 + 1.0 = 1.9 s, so
    // about six trophies land one by one first; five is the loose lower bound.
    EXPECT_GE(jump, 5u);
    EXPECT_EQ(updates.size(), 11u);
    EXPECT_FALSE(MaskShown());
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 10);
    // Each credit is taken off the stored pending count, so nothing may be left here to be paid
    // out a second time.
    EXPECT_EQ(GameDataMgr::Instance().MAccountData->CachedTrophyNum, 0);
    EXPECT_TRUE(Images().empty()) << "every image destroyed on arrival";
}

// The images are spread around a circle, and a lone one takes the direction to the right: x grows
// by the radius of 300 and y does not change.
TEST_F(TrophyAnimationTest, OnePendingTrophyMovesStraightRightByTheRadius) {
    Start(1);
    Hub();
    Step(2);
    ASSERT_EQ(Images().size(), 1u);
    eng::GameObject* image = Images()[0];
    const glm::vec3 origin = image->GetTransform().Position();
    // The spread takes 0.5 s and the flight waits another 0.2 s, so 0.55 s falls in the pause
    // between them.
    StepSeconds(0.55);  // spread done, flight not begun
    const glm::vec3 p = image->GetTransform().Position();
    EXPECT_NEAR(p.x - origin.x, 300.f, 0.5f);
    EXPECT_NEAR(p.y - origin.y, 0.f, 0.5f);
    // The size is still the starting 100; the image has not begun to shrink towards 20.
    EXPECT_NEAR(eng::ui::BoxOf(*image).SizeDelta().x, 100.f, 1e-3f);
}

// A screen's objects come to life before the screen manager puts it under its canvas: the
// images still spread about the start rectangle's screen point, not the screen's corner.
TEST_F(TrophyAnimationTest, AHubPlacedUnderItsCanvasAfterItStartedSpreadsAboutItsCentre) {
    Start(1);
    auto& fly = Hub();
    // A plain object with no canvas on it or above it, standing in for the place where a screen is
    // loaded.
    eng::GameObject& loose = world().CreateObject("Loading");
    holder->GetTransform().SetParent(&loose.GetTransform(), false);
    // The short delay keeps the run from beginning until the holder has been moved under the
    // canvas.
    fly.AnimStartDelay = 0.1f;
    Step();  // the component starts with no canvas above it
    EXPECT_EQ(fly.parentCanvas, nullptr);
    // Passing false keeps the local placement, so the stretched holder takes its size from the new
    // parent.
    holder->GetTransform().SetParent(&canvas->GetTransform(), false);
    StepSeconds(0.15);
    ASSERT_EQ(Images().size(), 1u);
    const glm::vec2 screen(eng::ui::ScreenSize());
    // With 1920 x 1080 the centre must be (960, 540). A point worked out while no canvas was above
    // the holder would be wrong.
    EXPECT_NEAR(fly.centerPos.x, screen.x * 0.5f, 0.5f);
    EXPECT_NEAR(fly.centerPos.y, screen.y * 0.5f, 0.5f);
    StepSeconds(0.55);  // spread done, flight not begun
    const glm::vec3 p = Images()[0]->GetTransform().Position();
    // Checked as an absolute position, 960 + 300 = 1260, because a difference between two
    // positions would hide a wrong centre.
    EXPECT_NEAR(p.x, screen.x * 0.5f + 300.f, 0.5f);
    EXPECT_NEAR(p.y, screen.y * 0.5f, 0.5f);
}

TEST_F(TrophyAnimationTest, RowOneHundredFourReplacesTheSettingsOnlyWithSevenValues) {
    // Replaces the fixture's row before Start() loads it. One value short, the row is ignored as a
    // whole: the spread time stays 0.5 instead of becoming 1.
    tables.Put("ferrowick_tbgameconfig",
               std::vector<F::GameConfig>{profile_test::Cfg(2003, {1001001, 1, 500, 2, 10}),
                                          FloatRow(104, {1, 2, 3, 4, 5, 6})});
    Start(0);
    auto& six = Hub();
    Step();
    EXPECT_FLOAT_EQ(six.spreadDuration, 0.5f);
    EXPECT_FLOAT_EQ(six.traphyEndSize, 20.f);

    tables.Put("ferrowick_tbgameconfig",
               std::vector<F::GameConfig>{profile_test::Cfg(2003, {1001001, 1, 500, 2, 10}),
                                          FloatRow(104, {1, 2, 3, 4, 5, 6, 7})});
    // The tables are already loaded by now, so changing the rows is not enough; they have to be
    // built again and handed to the game data.
    GameDataMgr::Instance().ConfigTables = tables.Build();
    // Settings are read when a component starts, so a new one is needed to see the new row. With
    // nothing pending, neither hub has images in flight.
    auto& seven = Hub();
    Step();
    // Seven different values, so two settings read in the wrong order cannot go unnoticed.
    EXPECT_FLOAT_EQ(seven.spreadDuration, 1.f);
    EXPECT_FLOAT_EQ(seven.flyDuration, 2.f);
    EXPECT_FLOAT_EQ(seven.circleRadius, 3.f);
    EXPECT_FLOAT_EQ(seven.startDelay, 4.f);
    EXPECT_FLOAT_EQ(seven.betweenDelay, 5.f);
    EXPECT_FLOAT_EQ(seven.traphyStartSize, 6.f);
    EXPECT_FLOAT_EQ(seven.traphyEndSize, 7.f);
}

TEST_F(TrophyAnimationTest, NothingPendingHidesTheMaskAndTheTrialStepWarnsInAGuide) {
    tables.Put("ferrowick_tbgameconfig",  // no row 1007
               std::vector<F::GameConfig>{profile_test::Cfg(2003, {1001001, 1, 500, 2, 10})});
    Start(0);
    // Set before the component starts, so the step that follows the run finds a guide in progress
    // and warns.
    GameDataMgr::Instance().SetInGuide(true);
    auto& fly = Hub();
    // Shown by hand, since the tree starts with the mask hidden and the check below would
    // otherwise pass without the component doing anything.
    holder->GetTransform().Find("Mask")->GetObject().SetActive(true);
    Step();
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(fly.trophyList.empty());
    // The warning is due about 1.5 s after the start: absent at 1.4 s, present at 1.4 + 0.15 =
    // 1.55 s. Without row 1007 the delay comes from the component's own setting.
    StepSeconds(1.4);
    EXPECT_FALSE(logs().Contains(eng::LogType::Warning, "引导中，不要乱搞"));
    StepSeconds(0.15);
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "引导中，不要乱搞"));
}

TEST_F(TrophyAnimationTest, AHubDestroyedMidRunLeavesTheRestPendingForTheNextHub) {
    Start(10);
    Hub();
    while (updates.empty() && Now() < 10.0)
        Step();
    ASSERT_EQ(GameDataMgr::Instance().GetItemNum(3), 1);
    // One trophy has been credited and nine are on their way. Destroying the holder must end the
    // run's waits too, or the catch-up would still credit the rest during the next three seconds.
    eng::Destroy(*holder);
    StepSeconds(3.0);
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 1);
    // Pending and credited add up to the original 10, so leaving early neither loses a trophy nor
    // pays one twice.
    EXPECT_EQ(GameDataMgr::Instance().MAccountData->CachedTrophyNum, 9);

    // The new hub starts from the stored count of 9 and brings the total to 1 + 9 = 10.
    Hub();
    StepSeconds(5.0);
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 10);
    EXPECT_EQ(GameDataMgr::Instance().MAccountData->CachedTrophyNum, 0);
}

// The number of images stops at 30 whatever the count, and the catch-up pays the other trophies in
// one go. Its wait grows with the images, 0.1 s for each: 3 s for 30 here, against 1 s for 10.
TEST_F(TrophyAnimationTest, AStoredCountFarBeyondAMatchFliesThirtyAndCreditsEveryTrophy) {
    Start(500);
    auto& fly = Hub();
    Step(2);
    EXPECT_EQ(Images().size(), 30u);
    EXPECT_EQ(fly.FlyCount(), 30);
    const double begun = Now();
    // The mask is hidden when the run ends, so it serves as the end mark. The fixed parts come to
    // 0.7 + 2.9 + 3.0 = 6.6 s, well inside the limit of 20 s.
    while (MaskShown() && Now() < 20.0)
        Step();
    // 30 spread frames, 0.7 s, 29 gaps of 0.1 s and the 3-s catch-up wait (each wait ends on a
    // frame boundary, so a little more).
    EXPECT_NEAR(Now() - begun, 30 * kFrame + 0.7 + 2.9 + 3.0, 0.5);
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 500);
    EXPECT_EQ(GameDataMgr::Instance().MAccountData->CachedTrophyNum, 0);
}

TEST_F(TrophyAnimationTest, ArrivalsPulseTheHubsTrophyButtonForATenthOfASecond) {
    Start(10);
    auto& hubObject = world().CreateObject("UIMainCityMain");
    auto& hub = hubObject.AddComponent<Hotfix::UI::UIMainCityMain>();
    auto& button = world().CreateObject("BtnAchievement", &hubObject.GetTransform());
    hub.mBtnAchievement = &button.AddComponent<eng::ui::Button>();
    auto& animator = button.AddComponent<eng::Animator>();
    // Off to begin with, so finding it on means that an arrival started the pulse.
    animator.SetEnabled(false);
    // The fly-in reaches the hub through this static reference, so it is set before the run
    // begins.
    Hotfix::UI::UIMainCityMain::Singleton = eng::Ref<Hotfix::UI::UIMainCityMain>(&hub);
    auto& fly = Hub();
    while (!animator.Enabled() && Now() < 10.0)
        Step();
    ASSERT_TRUE(animator.Enabled());
    // The pulse starts in the frame in which the first trophy is credited.
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 1);
    EXPECT_TRUE(fly.hasPlay);
    const double on = Now();
    while (animator.Enabled() && Now() < 10.0)
        Step();
    // Both ends are seen only at frame boundaries, which is why two frames of slack are allowed.
    EXPECT_NEAR(Now() - on, 0.1, 2 * kFrame);
    // The reference is static and outlasts the test's world, so it is cleared for the tests that
    // expect no hub.
    Hotfix::UI::UIMainCityMain::Singleton = {};
}

TEST_F(TrophyAnimationTest, WithoutAHubCreditingGoesOnWithoutAPulse) {
    Start(3);
    auto& fly = Hub();
    // Long enough for three images to spread, fly and be credited, with the catch-up after them.
    StepSeconds(5.0);
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 3);
    EXPECT_FALSE(fly.hasPlay);
    EXPECT_EQ(fly.mAnimator.Get(), nullptr);
}

TEST_F(TrophyAnimationTest, AnUnsetImageLogsOnceAndLeavesEveryTrophyPending) {
    Start(4);
    auto& fly = Hub(false);
    Step();
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "TrophyAnimation: ImgTrophy is not set"));
    // Waits well past a normal run, to show that no later step credits the trophies or empties the
    // pending count.
    StepSeconds(5.0);
    EXPECT_EQ(GameDataMgr::Instance().MAccountData->CachedTrophyNum, 4);
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 0);
    EXPECT_TRUE(fly.trophyList.empty());
}

// The fly-in's sound through the game's audio manager and the recorded audio events: one play
// at the first arrival, stopped 0.1 s per flying image later.
class TrophyAnimationSoundTest : public TrophyAnimationTest {
protected:
    // The "gettrophyanim" row, its sound template with a 2-s clip, and the manager on a mixer.
    void WithSound() {
        // Call this after Start(), which loads the tables: the sound's row is added to them and
        // they are built again. The function returns nothing because the ASSERT macros leave it
        // with a plain return when a stage fails.
        auto row = profile_test::Blank<F::Audio>();
        row.Id = "gettrophyanim";
        row.PrefabName = "Sfx_GetTrophy";
        row.MaxNum = 1;
        row.Volume = 1.f;
        row.Pitch = 1.f;
        row.PrefabNum = 1;
        tables.Put("ferrowick_tbaudio", std::vector<F::Audio>{row});
        GameDataMgr::Instance().ConfigTables = tables.Build();
        // 16000 samples at 8 kHz last 2 s, longer than the 1 s after which ten images should stop
        // the sound. A stop seen at 1 s therefore comes from the game and not from the clip
        // running out.
        content.Write("Bundles/Sounds/Sfx_GetTrophy_clip.wav",
                      MonoWav8k(16000, [](std::uint32_t i) { return i % 2 ? 8000 : -8000; }));
        content.Write("Bundles/Sounds/Sfx_GetTrophy.template.json",
                      R"({"objects": [{"id": 1, "name": "Sfx_GetTrophy", "components": [
                          {"id": 2, "type": "eng.AudioSource",
                           "fields": {"clip": {"asset": "Sfx_GetTrophy_clip"}}}]}]})");
        auto& assets = eng::Engine::Current()->Assets();
        assets.SetFolders({content.Root() / "data" / "ReadOnly", dataDir(), content.Content(),
                           content.Root() / "data"});
        // The content files are built into a package, written to the data folder and opened from
        // there, so the sound is loaded through the asset system as in the game. The files must be
        // written before this point.
        auto built = eng::BuildPackage({content.Content(), {}});
        ASSERT_TRUE(built.ok) << built.error;
        ASSERT_EQ(eng::WritePackageBuild(built.build, content.Root() / "data"), "");
        auto& package = assets.CreatePackage("DefaultPackage");
        auto op = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        // Opening the package takes some frames, so the engine is stepped until it is done, for at
        // most 100 frames.
        for (int i = 0; i < 100 && !op->IsDone(); ++i)
            Step();
        ASSERT_TRUE(op->Succeeded()) << op->Error();
        assets.SetDefaultPackage(package);
        Marrowfen::Quillory::RegisterGameAudioTypes(engine().Types());
        std::string error;
        // The group names must match those looked up below, where the manager gets its music,
        // combat, interface and system groups.
        mixer = eng::AudioMixer::FromJson(R"({"root": {"name": "Master", "children": [
            {"name": "Music"},
            {"name": "SFX", "children": [{"name": "Combat"}, {"name": "UI"}, {"name": "System"}]}]},
            "exposed": {}})",
                                          error);
        ASSERT_NE(mixer, nullptr) << error;
        auto& object = world().CreateObject("GameAudioMgr");
        // Kept inactive while the mixer and groups are filled in, so the manager does not come to
        // life without them.
        object.SetActive(false);
        auto& mgr = object.AddComponent<Marrowfen::Quillory::GameAudioMgr>();
        mgr.Mixer = mixer;
        mgr.bgmGroup = mixer->FindGroup("Music");
        mgr.combatGroup = mixer->FindGroup("Combat");
        mgr.uiGroup = mixer->FindGroup("UI");
        mgr.systemGroup = mixer->FindGroup("System");
        object.SetActive(true);
        Step();
        // Forgets what the set-up itself recorded, so the counts below belong to the run.
        recordedAudio().Clear();
    }

    // Counts by the clip's name, so other sounds do not disturb the result.
    std::size_t Plays() {
        return recordedAudio().Count(eng::AudioEventKind::Play, "Sfx_GetTrophy_clip");
    }
    std::size_t Stops() {
        return recordedAudio().Count(eng::AudioEventKind::Stop, "Sfx_GetTrophy_clip");
    }

    ContentFolder content;
    // Shared with the manager; the fixture's own hold keeps the mixer alive for the whole test.
    std::shared_ptr<eng::AudioMixer> mixer;
};

TEST_F(TrophyAnimationSoundTest, TheFirstArrivalPlaysTheSoundOnceAndItStopsATenthPerImageLater) {
    Start(10);
    WithSound();
    auto& hubObject = world().CreateObject("UIMainCityMain");
    auto& hub = hubObject.AddComponent<Hotfix::UI::UIMainCityMain>();
    auto& button = world().CreateObject("BtnAchievement", &hubObject.GetTransform());
    hub.mBtnAchievement = &button.AddComponent<eng::ui::Button>();
    // Switched off as in the pulse test; the first arrival finds the button and its animator
    // through the hub.
    button.AddComponent<eng::Animator>().SetEnabled(false);
    Hotfix::UI::UIMainCityMain::Singleton = eng::Ref<Hotfix::UI::UIMainCityMain>(&hub);
    Hub();
    double playedAt = -1.0;
    double stoppedAt = -1.0;
    // Looks once a frame, so both times can be late by up to a frame. The loop ends at the stop,
    // or after 15 s if the sound never ends.
    while (stoppedAt < 0 && Now() < 15.0) {
        Step();
        if (playedAt < 0 && Plays() > 0) {
            playedAt = Now();
            EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 1) << "played at the first arrival";
        }
        if (stoppedAt < 0 && Stops() > 0)
            stoppedAt = Now();
    }
    ASSERT_GE(playedAt, 0.0) << "the sound never played";
    ASSERT_GE(stoppedAt, 0.0) << "the sound never stopped";
    // Ten images at 0.1 s each give 1.0 s from play to stop.
    EXPECT_NEAR(stoppedAt - playedAt, 0.1 * 10, 3 * kFrame);
    // Lets the remaining arrivals and the catch-up pass, so a second play caused by one of them
    // would be counted.
    StepSeconds(3.0);
    EXPECT_EQ(Plays(), 1u) << "once per run, not per arrival";
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(3), 10);
    Hotfix::UI::UIMainCityMain::Singleton = {};
}

}  // namespace
