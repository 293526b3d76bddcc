/*
 * Tests the settings screen opened during a match: stored volumes, the pause it holds while open,
 * the combat screen it brings back and the exit, which may first wait for an advert. Exits are
 * judged by counting the log line of the state switch before and after. The advert tests install
 * simulated services under the channel manager with StartAdverts, and StopAdverts takes everything
 * down again. IsNoAdCondition links one exit to the next: it is read at the exit and rewritten by
 * the advert's answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../CombatScreenFixture.h"
#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/Codes/JOVR.h"
#include "ChannelSdks/Sim/Scenario.h"
#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/UICombatSettings/UICombatSettings.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace match_screen_test {
namespace {

using Hotfix::UI::UICombatSettings;
using Marrowfen::Quillory::ChannelSdkMgr;
using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::StaticValue;
namespace Cb = Marrowfen::Quillory::CombatEventDefine;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class CombatSettings : public CombatScreenTest {
protected:
    CombatSettings() {
        SeatSplash();
        // The exit changes the play state through the game logic, so that has to be set up before
        // a screen is used.
        GameLogicSingleton::Instance().InitializeGameLogic();
        Listen<Cb::OnPauseGame>([this](const auto& m) { pauses.push_back(m.MIsPause); });
        Listen<Ev::ChangeUIVisible>([this](const auto& m) {
            // A message without a type is recorded as "?", so it fails a comparison instead of
            // being dereferenced.
            shownAgain.push_back(m.MUIType != nullptr ? m.MUIType->shortName : "?");
        });
        Listen<Ev::SetAudioMixerVolume>([this](const auto& m) { mixer.push_back(m.MParamName); });
    }

    UICombatSettings& OpenSettings(GamePlayStateType mode = GamePlayStateType::Combat) {
        // The mode is set on the controller before the opening; it decides which screen a resume
        // shows.
        Controller().playState = mode;
        return Open<UICombatSettings>("UICombatSettings");
    }
    // Counts add up over a test, so callers take one before the action and compare the difference.
    int Switches() { return CountLogs(eng::LogType::Log, "-ChangeGamePlayState-1-"); }

    ~CombatSettings() override { StopAdverts(); }

    // Pending shows end with the channel; the next start gets a fresh manager and channel.
    void StopAdverts() {
        // The service pointer doubles as the started flag, so this does nothing when adverts were
        // never started or are already stopped. That lets both StartAdverts and the destructor
        // call it freely.
        if (!adverts)
            return;
        auto& sdk = ChannelSdkMgr::Instance();
        // The order matters: the channel is released first, two frames let pending shows finish,
        // and only then does the singleton go. The qualified call is needed because the manager
        // has a Release of its own. Clearing the disposed flag lets Instance build a new manager
        // afterwards.
        sdk.Release();
        Step(2);
        sdk.Marrowfen::Quillory::Singleton<ChannelSdkMgr>::Release();
        Marrowfen::Quillory::Singleton<ChannelSdkMgr>::ResetDisposedFlag();
        ChannelSdks::ResetSdks();
        adverts.reset();
    }

    // The store channel started over the simulated services playing that shipped scenario, with
    // the interstitial preloaded when the scenario lets it load.
    void StartAdverts(const std::string& scenario) {
        StopAdverts();
        const auto file = std::filesystem::path(FERROWICK_SOURCE_DIR) / "content/sdk/scenarios" /
                          (scenario + ".json");
        // The simulated services must be installed before InitSdk runs, so that the channel starts
        // on top of them.
        adverts = ChannelSdks::Sim::SimService::Install(ChannelSdks::Sim::LoadScenarioFile(file));
        auto& sdk = ChannelSdkMgr::Instance();
        sdk.InitSdk().Forget();
        auto* jovr = dynamic_cast<Marrowfen::Quillory::JOVR*>(&sdk.CurrentChannel());
        ASSERT_NE(jovr, nullptr);
        // Initialisation is not awaited, so frames are stepped until the advert object appears.
        // The limit of 300 frames lets a scenario whose advert never loads carry on without one.
        for (int i = 0; i < 300 && jovr->fullScreenVideoAd == nullptr; ++i)
            Step();
        Step(5);
    }
    int AdvertLeftLogs() {
        return CountLogs(eng::LogType::Log,
                         "[UICombatSettings] 插屏广告回调时已离开本局，不再切换");
    }

    std::shared_ptr<ChannelSdks::Sim::SimService> adverts;

    std::vector<bool> pauses;
    std::vector<std::string> shownAgain;
    std::vector<std::string> mixer;
};

TEST_F(CombatSettings, OpeningShowsTheStoredVolumesAndPausesTheMatch) {
    GameDataMgr::Instance().SetFloat(StaticValue::LS_BGMVolume, 0.3f);
    // NaN and the 4 below are out of range on purpose: the sliders must show 0 and 1 for them.
    GameDataMgr::Instance().SetFloat(StaticValue::LS_SFXVolume,
                                     std::numeric_limits<float>::quiet_NaN());
    GameDataMgr::Instance().SetFloat(StaticValue::LS_MasterVolume, 4.f);
    auto& s = OpenSettings();
    EXPECT_FLOAT_EQ(s.mSldMainAudio->Value(), 1.f) << "clamped";
    EXPECT_FLOAT_EQ(s.mSldBGMAudio->Value(), 0.3f);
    EXPECT_FLOAT_EQ(s.mSldSFXAudio->Value(), 0.f) << "NaN as 0";
    EXPECT_TRUE(Combat::Instance().IsPauseCombat);
    EXPECT_EQ(pauses, std::vector<bool>{true});
    // A slider move sends its volume under its key.
    mixer.clear();
    s.mSldSFXAudio->SetValue(0.5f);
    EXPECT_EQ(mixer, std::vector<std::string>{"SFX_Volume"});
    // Every close resumes.
    s.CloseUI(eng::AnyRef::Empty());
    EXPECT_FALSE(Combat::Instance().IsPauseCombat);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(CombatSettings, UnstoredVolumesShowAsEightyPerCent) {
    auto& s = OpenSettings();
    for (auto* slider : {s.mSldMainAudio, s.mSldBGMAudio, s.mSldSFXAudio})
        EXPECT_FLOAT_EQ(slider->Value(), 0.8f);
}

TEST_F(CombatSettings, ResumeShowsTheScreenOfTheModeAgain) {
    const struct {
        GamePlayStateType mode;
        // The screen expected to be shown again; an empty name means the resume shows none, as in
        // the guide.
        const char* screen;
    } cases[] = {{GamePlayStateType::Combat, "UICombatMain"},
                 {GamePlayStateType::Guide, ""},
                 {GamePlayStateType::Arena, "UICombatArena"},
                 {GamePlayStateType::Brawl, "UICombatBrawl"}};
    for (const auto& c : cases) {
        shownAgain.clear();
        closed.clear();
        auto& s = OpenSettings(c.mode);
        s.onBtnCloseClicked();
        EXPECT_EQ(closed, std::vector<std::string>{"UICombatSettings"});
        if (*c.screen == 0)
            EXPECT_TRUE(shownAgain.empty());
        else
            EXPECT_EQ(shownAgain, std::vector<std::string>{c.screen});
        DestroyNow(s);
    }
    // Without a controller nothing is shown again.
    auto& s = OpenSettings();
    // The controller is removed only after the opening, so it is the close that has to cope
    // without one, and it must not create another.
    eng::Destroy(&Combat::Instance().GetObject());
    Step();
    shownAgain.clear();
    s.onBtnCloseClicked();
    EXPECT_TRUE(shownAgain.empty());
    EXPECT_FALSE(Combat::isInstanceAlive());
}

TEST_F(CombatSettings, ExitSwitchesAtOnceOrAfterTheAdvert) {
    // No advert network runs here. A match without a due advert leaves the flag alone, the free
    // pass in the second row stays true, and the ad-free item in the third takes the advert path,
    // logs once and leaves it false.
    const struct {
        bool needAd, noAd, adFree;
        int logs;
        bool noAdAfter;
    } cases[] = {{false, false, false, 0, false},
                 {true, true, false, 0, true},
                 {true, false, true, 1, false}};
    for (const auto& c : cases) {
        auto& data = GameDataMgr::Instance();
        data.MGlobal().NeedMidgameAd = c.needAd;
        data.IsNoAdCondition = c.noAd;
        // The item is not taken away again, so this case has to come last.
        if (c.adFree)
            data.AddItem(5, 1);
        const int before = Switches();
        const int adLogs = CountLogs(eng::LogType::Log, "--插屏广告0---");
        auto& s = OpenSettings();
        s.onBtnExitClicked();
        StepSeconds(5.0);
        EXPECT_EQ(Switches(), before + 1);
        EXPECT_EQ(CountLogs(eng::LogType::Log, "--插屏广告0---") - adLogs, c.logs);
        EXPECT_EQ(data.IsNoAdCondition, c.noAdAfter);
        DestroyNow(s);
    }
}

// The exit over the simulated advert network: a due advert delays the switch until its answer,
// which also decides whether the next one is due; a silent advert answers false at its limit.
TEST_F(CombatSettings, ExitWaitsForTheAdvertsAnswerWhateverItIs) {
    // Among the due rows, an advert that plays leaves the flag false, so the next exit owes one
    // again. A load error or silence leaves it true, and the next exit goes free.
    const struct {
        const char* scenario;
        bool needAd, noAd;
        double answerWithin;  // 0: the switch comes at once
        bool noAdAfter;
    } cases[] = {{"default", false, false, 0, false},
                 {"default", true, true, 0, true},
                 {"default", true, false, 3.0, false},
                 {"ads-load-error", true, false, 1.0, true},
                 {"ads-silent", true, false, 61.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario + std::string(c.needAd ? " due" : "") + (c.noAd ? " free" : ""));
        StartAdverts(c.scenario);
        auto& data = GameDataMgr::Instance();
        data.MGlobal().NeedMidgameAd = c.needAd;
        data.IsNoAdCondition = c.noAd;
        const int before = Switches();
        auto& s = OpenSettings();
        s.onBtnExitClicked();
        if (c.answerWithin == 0) {
            EXPECT_EQ(Switches(), before + 1);
        } else {
            Step();
            EXPECT_EQ(Switches(), before) << "the match goes on behind the advert";
            // The long wait is split to bracket the limit: no switch after 55 s, and one after the
            // remaining 6 s.
            if (c.answerWithin > 30) {
                StepSeconds(55.0);
                EXPECT_EQ(Switches(), before) << "a silent advert is waited for up to its limit";
            }
            StepSeconds(c.answerWithin - (c.answerWithin > 30 ? 55.0 : 0.0));
            EXPECT_EQ(Switches(), before + 1);
        }
        EXPECT_EQ(data.IsNoAdCondition, c.noAdAfter);
        // Further frames give a late second answer the chance to show up as an extra switch.
        StepSeconds(2.0);
        EXPECT_EQ(Switches(), before + 1) << "one switch only";
        EXPECT_EQ(AdvertLeftLogs(), 0);
        DestroyNow(s);
    }
}

// An answer that comes after the match it was asked from has been left stores the advert
// state but does not switch a second time.
TEST_F(CombatSettings, AnAdvertAnsweringAfterTheMatchWasLeftDoesNotSwitchAgain) {
    enum class Leave { ModeChanged, ControllerGone, AnotherMatch };
    StartAdverts("default");
    for (Leave leave : {Leave::ControllerGone, Leave::AnotherMatch, Leave::ModeChanged}) {
        SCOPED_TRACE(static_cast<int>(leave));
        auto& data = GameDataMgr::Instance();
        data.MGlobal().NeedMidgameAd = true;
        data.IsNoAdCondition = true;
        auto& s = OpenSettings();
        // The advert is due only from this point, just before the exit is clicked.
        data.IsNoAdCondition = false;
        s.onBtnExitClicked();
        const int before = Switches();
        const int leftLogs = AdvertLeftLogs();
        switch (leave) {
            case Leave::ModeChanged:
                GameLogicSingleton::Instance().MGamePlayMgr()->ChangeGamePlayState(
                    GamePlayStateType::MainCity);
                break;
            case Leave::ControllerGone:
                eng::Destroy(&Combat::Instance().GetObject());
                Step();
                break;
            case Leave::AnotherMatch:
                eng::Destroy(&Combat::Instance().GetObject());
                Step();
                // A live controller exists again here, so checking merely that one is present
                // would wrongly take the new match for the old.
                Controller();
                break;
        }
        // Counted after leaving, since the mode change makes a switch of its own; only switches
        // beyond this one would come from the advert.
        const int afterLeaving = Switches();
        StepSeconds(3.0);
        EXPECT_EQ(Switches(), afterLeaving) << "no second switch";
        EXPECT_EQ(AdvertLeftLogs(), leftLogs + 1);
        EXPECT_FALSE(data.IsNoAdCondition) << "the watched advert is still recorded";
        EXPECT_GE(afterLeaving, before);
        DestroyNow(s);
        // Two of the three ways of leaving can end with a controller alive, which must go before
        // the next round makes its own.
        if (Combat::isInstanceAlive()) {
            eng::Destroy(&Combat::Instance().GetObject());
            Step();
        }
    }
}

}  // namespace
}  // namespace match_screen_test
