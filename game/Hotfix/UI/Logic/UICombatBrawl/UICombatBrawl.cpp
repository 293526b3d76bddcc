/*
 * Drives the in-match screen of a brawl. Opening it shows the preparation state with the room's
 * player count, camp tint and role icon; the StartCombat message then swaps the prepare panel for
 * the combat controls. Messages update the player count, visibility, frame effect and skill
 * cooldown, while OnFrame counts the cooldowns down. Button clicks and the event-centre listener
 * are bound by hand, so each has a matching removal on the way out.
 */
#include "Hotfix/UI/UICombatBrawl/UICombatBrawl.h"

#include <string>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "SDK/Event/EventCenter.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
namespace Ev = Q::UIEventDefine;
namespace Cb = Q::CombatEventDefine;
using GameBase::EventCenter;
using Q::EventId;
using Q::GameDataMgr;

// Builds a listener that does nothing, for messages this screen subscribes to without reacting.
template <typename M>
eng::Delegate<void(const M&)> Ignore(UICombatBrawl* self, const char* name) {
    return eng::Delegate<void(const M&)>(self, name, [](const M&) {});
}

}  // namespace

void UICombatBrawl::initializeView() {
    try {
        BindWidgets();
    } catch (...) {
        // A template without one of the widgets: the per-frame step stays off.
        mNegoCombat = nullptr;
        // Passed on after the guard is cleared, so the caller still learns of the failure while
        // OnFrame returns early on the null mNegoCombat.
        throw;
    }
    // Needs the button pointers that BindWidgets has just filled.
    BindClicks(true);
}

// One table serves both binding and unbinding, so a button added here is also removed on destroy.
void UICombatBrawl::BindClicks(bool add) {
    const UIScreenButtonExtension::Binding buttons[] = {
        {mControls.BtnDive, ENG_METHOD(this, &UICombatBrawl::onBtnDiveClicked)},
        {mBtnPause, ENG_METHOD(this, &UICombatBrawl::onBtnPauseClicked)},
        {mControls.BtnSkill, ENG_METHOD(this, &UICombatBrawl::onBtnSkillClicked)},
        {mBtnReturn, ENG_METHOD(this, &UICombatBrawl::onBtnReturnClicked)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
}

void UICombatBrawl::onOpen(eng::AnyRef /*userData*/) {
    // The canvas is switched to camera mode for the preparation and back again in
    // EH_OnStartCombat.
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    auto& data = GameDataMgr::Instance();
    // Starts from the room's full size; UpdateLeftPlayerNum messages overwrite it as the match
    // goes on.
    mTextPlayersLeftNum->SetText(std::to_string(data.MRoomData().MaxPlayerNum));
    const eng::Color tint = data.GetCampColor(InMatch::GetCurrentPlayerCamp());
    for (eng::ui::Image* image : mImgBG)
        image->SetColor(tint);
    mControls.ChooseSticks();
    // Loads in the background, so the screen opens without waiting for the icon.
    Q::Utils::LoadSpriteAsync(mImgRoleIcon_1,
                              "Spr_Role_Icon_" + std::to_string(GetLocalPlayerRoleId()), true)
        .Forget();
}

// Goes from the local player's id to the role level id, then to its config row and the role.
// Without a row it returns 0, and onOpen then asks for Spr_Role_Icon_0.
int UICombatBrawl::GetLocalPlayerRoleId() const {
    auto& data = GameDataMgr::Instance();
    const auto& room = data.MRoomData();
    const auto* level = data.GetRoleLevelConfig(room.GetRoleLevelConfiId(room.LocalPlayerId));
    return level != nullptr ? level->RoleId : 0;
}

void UICombatBrawl::registerEvents() {
    auto& group = Listeners();
    group.Add<Ev::ChangeUIVisible>(eng::Delegate<void(const Ev::ChangeUIVisible&)>(
        this, "ChangeUIVisible", [this](const Ev::ChangeUIVisible& m) {
            eng::Engine* engine = eng::Engine::Current();
            // The message names a screen type, and only one naming this screen changes its
            // visibility.
            if (engine != nullptr && m.MUIType != nullptr &&
                m.MUIType == engine->Types().Of<UICombatBrawl>())
                SetVisible(m.MIsVisible);
        }));
    group.Add<Cb::UpdateLeftPlayerNum>(eng::Delegate<void(const Cb::UpdateLeftPlayerNum&)>(
        this, "UpdateLeftPlayerNum", [this](const Cb::UpdateLeftPlayerNum& m) {
            mTextPlayersLeftNum->SetText(std::to_string(m.MLeftNum));
        }));
    group.Add<Cb::StartCombat>(eng::Delegate<void(const Cb::StartCombat&)>(
        this, "EH_OnStartCombat", [this](const Cb::StartCombat&) { EH_OnStartCombat(); }));
    group.Add<Cb::ShowScreenFrameEft>(eng::Delegate<void(const Cb::ShowScreenFrameEft&)>(
        this, "ehShowScreenEft",
        [this](const Cb::ShowScreenFrameEft& m) { ehShowScreenEft(m.MIsShow); }));
    // Heard and left alone: the brawl shows no kill feed, banners or waiting panel.
    group.Add<Cb::BroadcastKillInfo>(Ignore<Cb::BroadcastKillInfo>(this, "BroadcastKillInfo"));
    group.Add<Cb::BroadcastMultipyKill>(
        Ignore<Cb::BroadcastMultipyKill>(this, "BroadcastMultipyKill"));
    group.Add<Cb::WaitForSettlement>(Ignore<Cb::WaitForSettlement>(this, "WaitForSettlement"));
    // The flag keeps a repeated registerEvents from adding the listener twice, since the event
    // centre is not covered by Listeners().RemoveAllListener().
    if (!mEventCenterListening) {
        EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatBrawl::EH_OnStartSkillCD));
        mEventCenterListening = true;
    }
}

// Both removeEvents and onUIDestroy come here; the flag turns the second call into a no-op.
void UICombatBrawl::RemoveEventCenterListener() {
    if (!mEventCenterListening)
        return;
    EventCenter::Instance().RemoveListener<float>(
        EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatBrawl::EH_OnStartSkillCD));
    mEventCenterListening = false;
}

void UICombatBrawl::removeEvents() {
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
}

void UICombatBrawl::onUIDestroy() {
    // A null pause button means the widgets were not bound, so there are no clicks to take off.
    if (mBtnPause != nullptr)
        BindClicks(false);
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
}

// Ends the preparation state: the canvas mode goes back, the panels are swapped, and the skill
// control is set up from the fighter.
void UICombatBrawl::EH_OnStartCombat() {
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(false);
    mNegoPrepare->SetActive(false);
    mNegoCombat->SetActive(true);
    mControls.SetSkillControlFromFighter();
}

void UICombatBrawl::EH_OnStartSkillCD(float seconds) {
    mControls.StartSkillCd(seconds);
}

void UICombatBrawl::ehShowScreenEft(bool show) {
    mFrame.Show(show);
}

void UICombatBrawl::onBtnPauseClicked() {
    // The HUD hides itself while the settings screen is opened; a ChangeUIVisible message for this
    // type can show it again.
    SetVisible(false);
    OpenScreen("UICombatSettings");
    if (auto* analytics = Q::AnalyticsAgent::Instance)
        analytics->LogClickUITimes("局内设置");
}

void UICombatBrawl::OnFrame() {
    // Covers the time before the widgets are bound as well as a failed binding, where
    // initializeView left this pointer null.
    if (mNegoCombat == nullptr)
        return;
    // Read once, so the skill and dive cooldowns advance by the same step in a frame.
    const float dt = InMatch::FrameSeconds();
    mControls.StepSkillCd(dt);
    mControls.StepDivePressedLook();
    mControls.StepDevelopmentKeys(
        1, 8, [](const Q::CharacterSystem& local, const Q::CharacterSystem& other) {
            // Matches any fighter but the local one, so the player is never picked as the other
            // side.
            return other.MId != local.MId;
        });
    // Runs only while a dive cooldown is left. The mask shows the share remaining: 1.5 of 6
    // seconds gives a fill of 0.25.
    if (curDiveCd > 0.f) {
        curDiveCd -= dt;
        if (mControls.ImgDiveCD != nullptr)
            mControls.ImgDiveCD->SetFillAmount(curDiveCd / maxDiveCd);
        // The last step usually overshoots: 0.01 left minus a 0.02 frame is -0.01, which is set
        // back to 0 so the cooldown ends exactly there.
        if (curDiveCd <= 0.f)
            curDiveCd = 0.f;
    }
}

}  // namespace Hotfix::UI
