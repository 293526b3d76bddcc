#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../CombatScreenFixture.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/UICombatSettings/UICombatSettings.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace match_screen_test {
namespace {

using Hotfix::UI::UICombatSettings;
using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::StaticValue;
namespace Cb = Marrowfen::Quillory::CombatEventDefine;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class CombatSettings : public CombatScreenTest {
protected:
    CombatSettings() {
        SeatSplash();
        GameLogicSingleton::Instance().InitializeGameLogic();
        Listen<Cb::OnPauseGame>([this](const auto& m) { pauses.push_back(m.MIsPause); });
        Listen<Ev::ChangeUIVisible>([this](const auto& m) {
            shownAgain.push_back(m.MUIType != nullptr ? m.MUIType->shortName : "?");
        });
        Listen<Ev::SetAudioMixerVolume>([this](const auto& m) { mixer.push_back(m.MParamName); });
    }

    UICombatSettings& OpenSettings(GamePlayStateType mode = GamePlayStateType::Combat) {
        Controller().playState = mode;
        return Open<UICombatSettings>("UICombatSettings");
    }
    int Switches() { return CountLogs(eng::LogType::Log, "-ChangeGamePlayState-1-"); }

    std::vector<bool> pauses;
    std::vector<std::string> shownAgain;
    std::vector<std::string> mixer;
};

TEST_F(CombatSettings, OpeningShowsTheStoredVolumesAndPausesTheMatch) {
    GameDataMgr::Instance().SetFloat(StaticValue::LS_BGMVolume, 0.3f);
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
    eng::Destroy(&Combat::Instance().GetObject());
    Step();
    shownAgain.clear();
    s.onBtnCloseClicked();
    EXPECT_TRUE(shownAgain.empty());
    EXPECT_FALSE(Combat::isInstanceAlive());
}

TEST_F(CombatSettings, ExitSwitchesAtOnceOrAfterTheAdvert) {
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

}  // namespace
}  // namespace match_screen_test
