/*
 * Pauses the match while the player changes volumes or decides to leave it. onOpen loads the
 * stored volumes into the sliders and pauses; onClose resumes, so both buttons first close the
 * screen and then do their own work. The close button tells the screen of the current mode to show
 * itself again, by type. The exit button goes to the main city, directly or after an advert whose
 * answer may arrive when the match has already ended.
 */
#include "Hotfix/UI/UICombatSettings/UICombatSettings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/InMatchControls.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/tasks/task.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
namespace Ev = Q::UIEventDefine;
namespace Cb = Q::CombatEventDefine;
using Q::GameDataMgr;
using Q::GamePlayStateType;
using Q::StaticValue;
using Self = UICombatSettings;

// A stored volume outside 0..1 (or not a number) shows clamped, NaN as 0.
float StoredVolume(const std::string& key) {
    const float v = GameDataMgr::Instance().GetFloat(key, 0.8f);
    // The NaN test has to come first, because std::clamp compares, and comparisons with NaN are
    // false, so it would pass through. A stored 1.7 shows as 1 and -0.2 as 0.
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}

// The controller is paused directly and other listeners learn it from the message. The message is
// sent even when there is no controller.
void PauseMatch(bool pause) {
    if (Q::CombatLogicSingleton* combat = InMatch::Controller())
        combat->PauseCombat(pause);
    Cb::OnPauseGame::SendEventMessage(pause);
}

Q::GamePlayManager* Modes() {
    return Q::GameLogicSingleton::Instance().MGamePlayMgr();
}

}  // namespace

void UICombatSettings::initializeView() {
    // The widgets come first, because BindHandlers copies their pointers into its tables.
    BindWidgets();
    BindHandlers(true);
}

// Buttons and sliders go through the same tables for adding and removing, so each handler bound at
// the start is also taken off in onUIDestroy.
void UICombatSettings::BindHandlers(bool add) {
    const UIScreenButtonExtension::Binding buttons[] = {
        {mBtnClose, ENG_METHOD(this, &Self::onBtnCloseClicked)},
        {mBtnExit, ENG_METHOD(this, &Self::onBtnExitClicked)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
    using SliderListener = eng::Delegate<void(float)>;
    const std::pair<eng::ui::Slider*, SliderListener> sliders[] = {
        {mSldMainAudio, ENG_METHOD(this, &Self::SetMainAudioVolume)},
        {mSldBGMAudio, ENG_METHOD(this, &Self::SetBGMAudioVolume)},
        {mSldSFXAudio, ENG_METHOD(this, &Self::SetSFXAudioVolume)},
    };
    for (const auto& [slider, listener] : sliders) {
        // A missing slider is passed over and the remaining ones are still bound.
        if (slider == nullptr)
            continue;
        if (add)
            slider->OnValueChanged().Add(listener);
        else
            slider->OnValueChanged().Remove(listener);
    }
}

void UICombatSettings::onOpen(eng::AnyRef /*userData*/) {
    auto& data = GameDataMgr::Instance();
    mSldMainAudio->SetValue(StoredVolume(StaticValue::LS_MasterVolume));
    mSldBGMAudio->SetValue(StoredVolume(StaticValue::LS_BGMVolume));
    mSldSFXAudio->SetValue(StoredVolume(StaticValue::LS_SFXVolume));
    const auto* role = data.GetRoleConfig(data.GetCombatRoleLevelId());
    // A role without a config falls back to the icon numbered 0. The load is not awaited, so the
    // picture may arrive after the screen has opened.
    Q::Utils::LoadSpriteAsync(
        mImgRoleIcon, "Spr_Role_Icon_" + std::to_string(role != nullptr ? role->Id : 0), true)
        .Forget();
    Q::GameAudioMgr::BindBtnClickAudio();
    // Paired with the call in onClose. A new way of opening or closing must keep the two balanced,
    // or the match stays paused.
    PauseMatch(true);
}

// Every way the screen closes resumes the match: its buttons and the scene switch.
void UICombatSettings::onClose(bool isShutdown, eng::AnyRef userData) {
    // Resumes before the base class closes the screen.
    PauseMatch(false);
    UIScreen::onClose(isShutdown, std::move(userData));
}

void UICombatSettings::removeEvents() {
    Listeners().RemoveAllListener();
}

void UICombatSettings::onUIDestroy() {
    // A null mBtnClose means the widgets were not bound, so there are no handlers to remove.
    if (mBtnClose != nullptr)
        BindHandlers(false);
    Listeners().RemoveAllListener();
}

void UICombatSettings::onBtnCloseClicked() {
    // Closing comes first, so the early returns below cannot leave the settings open. After this
    // call the function uses no member of the screen.
    CloseSelf(*this);
    Q::CombatLogicSingleton* combat = InMatch::Controller();
    if (combat == nullptr)
        return;
    const char* screen = nullptr;
    // Each play mode has its own main screen, which was hidden when the settings opened. In other
    // states there is no screen to bring back.
    switch (combat->CurPlayState()) {
        case GamePlayStateType::Combat:
            screen = "Hotfix.UI.UICombatMain";
            break;
        case GamePlayStateType::Arena:
            screen = "Hotfix.UI.UICombatArena";
            break;
        case GamePlayStateType::Brawl:
            screen = "Hotfix.UI.UICombatBrawl";
            break;
        default:
            return;
    }
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    // The type is looked up by its full name, so this code needs no header of the three screens.
    // Renaming one of them means changing its string here: an unknown name gives null, and no
    // message is sent.
    if (const eng::TypeInfo* type = engine->Types().ByFullName(screen))
        Ev::ChangeUIVisible::SendEventMessage(type, true);
}

void UICombatSettings::onBtnExitClicked() {
    CloseSelf(*this);
    auto& data = GameDataMgr::Instance();
    // No advert is shown when the global settings do not ask for one, or when the last one failed,
    // which the callback records in IsNoAdCondition.
    if (!data.MGlobal().NeedMidgameAd || data.IsNoAdCondition) {
        if (Q::GamePlayManager* modes = Modes())
            modes->ChangeGamePlayState(GamePlayStateType::MainCity);
    } else {
        eng::LogInfo("--插屏广告0---");
        // The match runs on behind the advert: its answer switches only while the game is still
        // in the match it was asked from.
        Q::GamePlayManager* modes = Modes();
        // The mode is noted before the request, so the callback can compare it with the mode at
        // the time of the answer.
        const GamePlayStateType mode =
            modes != nullptr ? modes->CurState() : GamePlayStateType::None;
        Q::CombatLogicSingleton* combat = InMatch::Controller();
        eng::Ref<Q::CombatLogicSingleton> match(combat);
        // Kept separately because an empty Ref alone cannot tell a match that has gone from one
        // that never existed.
        const bool hadMatch = combat != nullptr;
        Q::ChannelSdkMgr::Instance()
            .ShowSdkMidgameAdAsync([mode, match, hadMatch](bool success) {
                // Stored before the check below, so the result counts for the next exit even if
                // the player has already left this match. A failed advert lets that exit go
                // without one; a success clears the mark.
                GameDataMgr::Instance().IsNoAdCondition = !success;
                Q::GamePlayManager* now = Modes();
                Q::CombatLogicSingleton* live = InMatch::Controller();
                // The mode alone is not enough: a new match in the same mode would pass it. The
                // controller must also be the one noted at the request, unless there was none
                // then.
                const bool sameMatch =
                    now != nullptr && now->CurState() == mode &&
                    (!hadMatch || (match.Get() != nullptr && live == match.Get()));
                if (!sameMatch) {
                    eng::LogInfo("[UICombatSettings] 插屏广告回调时已离开本局，不再切换");
                    return;
                }
                now->ChangeGamePlayState(GamePlayStateType::MainCity);
            })
            .Forget();
    }
    // Reached from both branches, so the click is counted without waiting for the advert's answer.
    if (auto* analytics = Q::AnalyticsAgent::Instance)
        analytics->LogClickUITimes("中断战斗");
}

// The message carries the same key that onOpen reads through StoredVolume, so each slider is tied
// to one stored value. The three handlers differ in this key alone.
void UICombatSettings::SetMainAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_MasterVolume, value);
}

void UICombatSettings::SetBGMAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_BGMVolume, value);
}

void UICombatSettings::SetSFXAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_SFXVolume, value);
}

}  // namespace Hotfix::UI
