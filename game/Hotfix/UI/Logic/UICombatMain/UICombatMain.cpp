/*
 * Runs the main match screen: time left, paint shares of both sides, kill messages, cooldowns,
 * revive wait and the change to the settlement panel. Event handlers mostly set state and timers,
 * and OnFrame counts these down and acts when they reach zero. EH_OnStartCombat starts the match
 * clock; when it runs out, OnFrame shows the settlement panel and a delayed task asks the
 * controller for the settlement. The combat controls are shown and hidden through EH_ShowCombatUI,
 * which the start, the revive, the pause return and outside events share. Widgets must be bound
 * first, as much of the code uses them without a null check.
 */
#include "Hotfix/UI/UICombatMain/UICombatMain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/RealTimeKillItem.h"
#include "Other/GameConfig.h"
#include "SDK/Event/EventCenter.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/animator.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input_action.h"
#include "engine/log/log.h"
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

// The result is above zero whatever the config holds: a missing config, zero, a negative number or
// NaN gives 2. OnFrame divides by this value, so the fallback must stay.
float DiveCooldownSeconds() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    const float seconds = config != nullptr ? config->DiveCdTime : 2.f;
    return seconds > 0.f ? seconds : 2.f;
}

// Without a loaded config, the default of a freshly constructed GameConfig is used, so the
// fallback follows that class instead of a second number here.
float CombatMaxTime() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config != nullptr ? config->CombatMaxTime : ::GameConfig().CombatMaxTime;
}

// A share as the bars print it: "100%" only when exactly 1, else whole per cent, halves away
// from zero.
std::string ShareText(float share) {
    if (share == 1.f)
        return "100%";
    // For example 0.125 becomes 12.5 and prints as "13%".
    return fmt::format("{}%", static_cast<long>(std::round(share * 100.f)));
}

// Moves a label along x alone; y and z come from the given position, not from the label itself.
void PlaceLabel(eng::ui::Label* label, float x, const glm::vec3& like) {
    if (label != nullptr)
        label->GetTransform().SetLocalPosition({x, like.y, like.z});
}

void Show(eng::GameObject* object, bool show) {
    if (object != nullptr)
        object->SetActive(show);
}

void ShowImage(eng::ui::Image* image, bool show) {
    if (image != nullptr)
        image->GetObject().SetActive(show);
}

// The action is named by a member pointer, so callers can pass the result of InMatch::Input()
// unchecked; the null test here covers every action.
void SetAction(Q::PlayerInput* input,
               eng::input::InputAction& (Q::PlayerInput::PlayerActions::*action)() const,
               bool enabled) {
    if (input == nullptr)
        return;
    eng::input::InputAction& a = (input->Player().*action)();
    if (enabled)
        a.Enable();
    else
        a.Disable();
}

// The settlement request after the panel has shown: it belongs to the controller that was
// running when the panel opened and ends quietly when that controller goes.
eng::Task<> RequestSettlementLater(eng::Ref<Q::CombatLogicSingleton> combat,
                                   eng::CancellationToken token, float seconds) {
    // A true result means the token was cancelled during the wait, that is, the match went away
    // first.
    if (co_await eng::Delay(seconds, token).SuppressCancellation())
        co_return;
    // The controller is looked up again after the wait, since a plain pointer taken before could
    // be dangling. It must also still be the current instance: if a new match has begun in the
    // meantime, its controller must not receive the old panel's request.
    Q::CombatLogicSingleton* controller = combat.Get();
    if (controller == nullptr || controller->IsPendingDestroy() ||
        !Q::CombatLogicSingleton::isInstanceAlive() ||
        &Q::CombatLogicSingleton::Instance() != controller)
        co_return;
    controller->GotoSettlement(0, 10, 0.05f).Forget();
}

}  // namespace

void UICombatMain::initializeView() {
    try {
        BindWidgets();
    } catch (...) {
        // A template without one of the widgets: the per-frame step stays off.
        mNegoCombat = nullptr;
        throw;
    }
    BindClicks(true);
    // The animator parameter is addressed by hash. A zero in StaticValue::State counts as not
    // filled in yet, and the hash is then computed from the name.
    StateHashCode = Q::StaticValue::State != 0 ? Q::StaticValue::State : eng::StringToHash("State");
    mBannerHide = {0.f, 0.f};
    // Needs the widgets from BindWidgets, because the images and labels are used there without
    // null checks.
    ColourBars();
}

eng::Animator* UICombatMain::CombatAnim() const {
    return mCombatAnim.Get();
}

// Used for both binding and unbinding, so the two lists of buttons cannot drift apart. The
// pointers are read at the time of the call.
void UICombatMain::BindClicks(bool add) {
    const UIScreenButtonExtension::Binding buttons[] = {
        {mControls.BtnDive, ENG_METHOD(this, &UICombatMain::onBtnDiveClicked)},
        {mBtnPause, ENG_METHOD(this, &UICombatMain::onBtnPauseClicked)},
        {mControls.BtnSkill, ENG_METHOD(this, &UICombatMain::onBtnSkillClicked)},
        {mBtnReturn, ENG_METHOD(this, &UICombatMain::onBtnReturnClicked)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
}

// Side A is seats 1-3 and side B seats 4-6; a side whose first seat is empty takes the camp of
// its first seated player.
void UICombatMain::ColourBars() {
    auto& data = GameDataMgr::Instance();
    const auto& room = data.MRoomData();
    const auto sideCamp = [&room](int first) {
        if (const auto* seat = room.Find(first))
            return seat->Camp;
        // With first = 4 this accepts seats 4, 5 and 6. Which seated player is met first depends
        // on the order of the dictionary. A side with nobody seated gets CombatCamp::None, and its
        // colour is whatever the data manager gives for that.
        if (room.InfoDic)
            for (const auto& [id, info] : *room.InfoDic)
                if (id >= first && id <= first + 2)
                    return info.Camp;
        return CombatCamp::None;
    };
    const CombatCamp a = sideCamp(1);
    const CombatCamp b = sideCamp(4);
    const eng::Color white{1.f, 1.f, 1.f, 1.f};
    mTextRedProgResult->SetColor(white);
    mTextBlueProgResult->SetColor(white);
    // Each bar exists twice, once in the fight and once on the settlement panel. Both copies are
    // coloured together so that they match when the panel opens.
    mImgFillCampA->SetColor(data.GetCampColor(a));
    mImgFillCampAResult->SetColor(data.GetCampColor(a));
    mImgFillCampB->SetColor(data.GetCampColor(b));
    mImgFillCampBResult->SetColor(data.GetCampColor(b));
    mImgBackgroundA->SetColor(data.GetCampFGColor(a));
    mImgBackgroundAResult->SetColor(data.GetCampFGColor(a));
    mImgBackgroundB->SetColor(data.GetCampFGColor(b));
    mImgBackgroundBResult->SetColor(data.GetCampFGColor(b));
}

void UICombatMain::onOpen(eng::AnyRef /*userData*/) {
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    Q::GameAudioMgr::BindBtnClickAudio();
    // Sticks are chosen at each opening, not once in initializeView.
    mControls.ChooseSticks();
    auto& data = GameDataMgr::Instance();
    const eng::Color tint = data.GetCampColor(InMatch::GetCurrentPlayerCamp());
    for (eng::ui::Image* image : mImgBG)
        image->SetColor(tint);
    const std::vector<int> ids = GetMyCampRoleIds();
    // Stops at the shorter list: with three icons and two ids, the third icon is left as it was.
    // The loads are started and not awaited, so the icons may appear after the screen does.
    for (std::size_t i = 0; i < mImgRoleIcon.size() && i < ids.size(); ++i)
        Q::Utils::LoadSpriteAsync(mImgRoleIcon[i], "Spr_Role_Icon_" + std::to_string(ids[i]), true)
            .Forget();
}

// Collects the role of each player in the local player's camp, the local player included if
// listed. A player without a level config is left out, so a position in the result is not a seat
// number.
std::vector<int> UICombatMain::GetMyCampRoleIds() const {
    std::vector<int> ids;
    auto& data = GameDataMgr::Instance();
    const auto& room = data.MRoomData();
    if (!room.InfoDic)
        return ids;
    const CombatCamp mine = InMatch::GetCurrentPlayerCamp();
    for (const auto& [id, info] : *room.InfoDic) {
        if (info.Camp != mine)
            continue;
        if (const auto* level = data.GetRoleLevelConfig(info.RoleConfigId))
            ids.push_back(level->RoleId);
    }
    return ids;
}

void UICombatMain::registerEvents() {
    auto& group = Listeners();
    group.Add<Cb::StartCombat>(eng::Delegate<void(const Cb::StartCombat&)>(
        this, "EH_OnStartCombat", [this](const Cb::StartCombat&) { EH_OnStartCombat(); }));
    group.Add<Ev::ChangeUIVisible>(eng::Delegate<void(const Ev::ChangeUIVisible&)>(
        this, "ChangeUIVisible", [this](const Ev::ChangeUIVisible& m) {
            eng::Engine* engine = eng::Engine::Current();
            // The message is broadcast with the type of the screen it is meant for, so messages
            // for other screens must be dropped here. UICombatSettings sends it when its close
            // button is pressed.
            if (engine == nullptr || m.MUIType == nullptr ||
                m.MUIType != engine->Types().Of<UICombatMain>())
                return;
            // SetVisible switches the screen and EH_ShowCombatUI the controls inside it; the pause
            // button undoes just the first, so the return has to restore both.
            SetVisible(m.MIsVisible);
            EH_ShowCombatUI(m.MIsVisible);
        }));
    group.Add<Ev::OnDiveOver>(eng::Delegate<void(const Ev::OnDiveOver&)>(
        this, "onDiveOver", [this](const Ev::OnDiveOver&) { onDiveOver(); }));
    group.Add<Cb::WaitForRevive>(eng::Delegate<void(const Cb::WaitForRevive&)>(
        this, "ehWaitForRevive",
        [this](const Cb::WaitForRevive& m) { ehWaitForRevive(m.MWaitSeconds); }));
    group.Add<Cb::BroadcastKillInfo>(eng::Delegate<void(const Cb::BroadcastKillInfo&)>(
        this, "onReceiveBroadcastKillInfo",
        [this](const Cb::BroadcastKillInfo& m) { onReceiveBroadcastKillInfo(m); }));
    group.Add<Cb::BroadcastMultipyKill>(eng::Delegate<void(const Cb::BroadcastMultipyKill&)>(
        this, "ShowMultipyKillImage", [this](const Cb::BroadcastMultipyKill& m) {
            // Both images are updated on each message: a count of 3 hides the double image and
            // shows the triple one, while any count other than 2 or 3 hides both.
            ShowMultipyKillImage(mImgDouble, m.MKillNum == 2);
            ShowMultipyKillImage(mImgTriple, m.MKillNum == 3);
        }));
    group.Add<Cb::ShowScreenFrameEft>(eng::Delegate<void(const Cb::ShowScreenFrameEft&)>(
        this, "ehShowScreenEft",
        [this](const Cb::ShowScreenFrameEft& m) { ehShowScreenEft(m.MIsShow); }));
    // These listeners are kept outside the group and have no removal in one call, so the flag
    // prevents double registration. A listener added here needs its counterpart in
    // RemoveEventCenterListeners.
    if (!mEventCenterListening) {
        auto& events = EventCenter::Instance();
        events.AddListener<float>(EventId::StartSkillCD_0f,
                                  ENG_METHOD(this, &UICombatMain::EH_OnStartSkillCD));
        events.AddListener<bool>(EventId::ShowCombatUI,
                                 ENG_METHOD(this, &UICombatMain::EH_ShowCombatUI));
        events.AddListener<>(EventId::PrepareSettlement,
                             ENG_METHOD(this, &UICombatMain::EH_PrepareSettlement));
        events.AddListener<bool>(EventId::ForbidCombatOperation,
                                 ENG_METHOD(this, &UICombatMain::EH_OnForbidCombatOperation));
        events.AddListener<>(EventId::LeaveCombatSceneEventArgs,
                             ENG_METHOD(this, &UICombatMain::OnLeaveCombatScene));
        mEventCenterListening = true;
    }
}

void UICombatMain::RemoveEventCenterListeners() {
    if (!mEventCenterListening)
        return;
    auto& events = EventCenter::Instance();
    events.RemoveListener<float>(EventId::StartSkillCD_0f,
                                 ENG_METHOD(this, &UICombatMain::EH_OnStartSkillCD));
    events.RemoveListener<bool>(EventId::ShowCombatUI,
                                ENG_METHOD(this, &UICombatMain::EH_ShowCombatUI));
    events.RemoveListener<>(EventId::PrepareSettlement,
                            ENG_METHOD(this, &UICombatMain::EH_PrepareSettlement));
    events.RemoveListener<bool>(EventId::ForbidCombatOperation,
                                ENG_METHOD(this, &UICombatMain::EH_OnForbidCombatOperation));
    events.RemoveListener<>(EventId::LeaveCombatSceneEventArgs,
                            ENG_METHOD(this, &UICombatMain::OnLeaveCombatScene));
    mEventCenterListening = false;
}

void UICombatMain::removeEvents() {
    Listeners().RemoveAllListener();
    RemoveEventCenterListeners();
}

void UICombatMain::onUIDestroy() {
    // A null mBtnPause means the widgets were not bound, and then there are no clicks to take off.
    if (mBtnPause != nullptr)
        BindClicks(false);
    mCombatAnim = eng::Ref<eng::Animator>();
    Listeners().RemoveAllListener();
    // A screen destroyed without its close leaves no callback behind.
    RemoveEventCenterListeners();
}

void UICombatMain::OnLeaveCombatScene() {
    if (Visible())
        SetVisible(false);
}

void UICombatMain::EH_OnStartCombat() {
    // Rows and banners are cleared before the fighter check, so leftovers disappear even when
    // there is no local fighter and the clock is not started.
    ResetKillBroadcastUI();
    if (InMatch::LocalFighter() == nullptr)
        return;
    mControls.SetSkillControlFromFighter();
    // The clock is set before IsInCombat, which is the switch that lets OnFrame count it down.
    leftCombatTime = CombatMaxTime();
    IsInCombat = true;
    EH_ShowCombatUI(true);
}

void UICombatMain::EH_HidePrepare() {
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(false);
    Show(mNegoPrepare, false);
}

void UICombatMain::EH_ShowCombatUI(bool show) {
    // Hiding just sets the animator's state to 0 and leaves mNegoCombat active. OnFrame therefore
    // goes on, and a later show can animate the controls back in.
    if (!show) {
        if (eng::Animator* anim = mCombatAnim.Get())
            anim->SetInteger(StateHashCode, 0);
        return;
    }
    EH_HidePrepare();
    Show(mNegoCombat, true);
    if (eng::Animator* anim = mCombatAnim.Get())
        anim->SetInteger(StateHashCode, 1);
    // Counterpart of ehWaitForRevive, which disables both the dive button and its input action.
    // Both must be restored here, since the countdown in OnFrame ends with this call.
    mControls.SetDiveButtonEnabled(true);
    SetAction(InMatch::Input(), &Q::PlayerInput::PlayerActions::DiveBtn, true);
}

void UICombatMain::EH_OnStartSkillCD(float seconds) {
    mControls.StartSkillCd(seconds);
}

void UICombatMain::EH_PrepareSettlement() {
    Show(mNegoReviveCountdown, false);
    // Refreshes the bars at once instead of waiting for the next interval, so the settlement
    // copies carry the latest shares.
    UpdateProg();
}

void UICombatMain::EH_OnForbidCombatOperation(bool forbid) {
    const bool enabled = !forbid;
    mControls.SetSkillButtonEnabled(enabled);
    mControls.SetDiveButtonEnabled(enabled);
    mControls.SetSkillStickEnabled(enabled);
    // The sticks are released when forbidding and when allowing again, so a direction held across
    // the change does not carry on.
    mControls.ReleaseSticks();
    Q::PlayerInput* input = InMatch::Input();
    SetAction(input, &Q::PlayerInput::PlayerActions::MoveJoyStick, enabled);
    SetAction(input, &Q::PlayerInput::PlayerActions::SkillBtn, enabled);
    SetAction(input, &Q::PlayerInput::PlayerActions::SkillJoyStick, enabled);
}

void UICombatMain::ehWaitForRevive(float waitSeconds) {
    // No wait is begun once the settlement panel is up or when the match would end before the
    // revive: with 3 seconds left and a wait of 5, the call returns and the controls stay as they
    // are.
    if ((mNegoSettlement != nullptr && mNegoSettlement->ActiveSelf()) ||
        leftCombatTime < waitSeconds)
        return;
    // OnFrame counts this down while the countdown panel is active, then hides the panel and
    // brings the controls back.
    coutdownTime = waitSeconds;
    if (waitSeconds > 0.f)
        Show(mNegoReviveCountdown, true);
    // Both cooldowns are dropped together with their masks. The timers have to be zeroed as well
    // as the images hidden, or the per-frame steps would go on counting and enable the dive button
    // during the wait.
    mControls.curCd = 0.f;
    mControls.IsCd = false;
    ShowImage(mControls.ImgSkillCdMask, false);
    mControls.SetSkillButtonEnabled(false);
    if (mControls.hasSkillJoy)
        ShowImage(mControls.NegoRole03SkillJoyCdMask, false);
    mControls.SetDiveButtonEnabled(false);
    SetAction(InMatch::Input(), &Q::PlayerInput::PlayerActions::DiveBtn, false);
    mControls.ReleaseSticks();
    curDiveCd = 0.f;
    if (mControls.ImgDiveCD != nullptr) {
        mControls.ImgDiveCD->SetFillAmount(0.f);
        ShowImage(mControls.ImgDiveCD, false);
    }
    mFrame.Show(false);
    EH_ShowCombatUI(false);
}

void UICombatMain::ehShowScreenEft(bool show) {
    mFrame.Show(show);
}

// The cooldown starts when the dive has ended, not when it was pressed. The button stays disabled
// until OnFrame has counted curDiveCd down and calls OnDiveCDOver.
void UICombatMain::onDiveOver() {
    mControls.SetDiveButtonEnabled(false);
    if (mControls.ImgDiveCD != nullptr) {
        ShowImage(mControls.ImgDiveCD, true);
        mControls.ImgDiveCD->SetFillAmount(1.f);
    }
    // Both values start equal, so the fill starts at 1. With a cooldown of 2 seconds, the fill is
    // 0.75 after half a second.
    curDiveCd = maxDiveCd = DiveCooldownSeconds();
}

void UICombatMain::OnDiveCDOver() {
    ShowImage(mControls.ImgDiveCD, false);
    mControls.SetDiveButtonEnabled(true);
}

int UICombatMain::GetActiveKillItemCount() const {
    int n = 0;
    for (const RealTimeKillItem* row : mRealTimeKillItems)
        if (row->GetObject().ActiveSelf())
            ++n;
    return n;
}

// Age is read from the sibling index: onReceiveBroadcastKillInfo puts each new row behind the
// active ones, so the lowest index among them is the oldest. If no row is active the first of the
// list is returned, and null if the list is empty.
RealTimeKillItem* UICombatMain::GetOldestActiveKillItem() const {
    RealTimeKillItem* oldest = nullptr;
    for (RealTimeKillItem* row : mRealTimeKillItems) {
        if (!row->GetObject().ActiveSelf())
            continue;
        if (oldest == nullptr ||
            row->GetTransform().GetSiblingIndex() < oldest->GetTransform().GetSiblingIndex())
            oldest = row;
    }
    return oldest != nullptr ? oldest
                             : (mRealTimeKillItems.empty() ? nullptr : mRealTimeKillItems.front());
}

void UICombatMain::onReceiveBroadcastKillInfo(const Cb::BroadcastKillInfo& m) {
    if (mRealTimeKillItems.empty())
        return;
    RealTimeKillItem* row = nullptr;
    int place = 0;
    // Prefers an unused row and takes the first one found; a row in use is recycled when all of
    // them are active.
    for (RealTimeKillItem* candidate : mRealTimeKillItems) {
        if (!candidate->GetObject().ActiveSelf()) {
            row = candidate;
            break;
        }
    }
    if (row != nullptr) {
        // The chosen row is still inactive, so it is not counted. With two rows showing, the new
        // one goes to index 2, right behind them.
        place = GetActiveKillItemCount();
    } else {
        row = GetOldestActiveKillItem();
        // All rows are active, so the oldest is overwritten and moved to the last place: with four
        // rows that is index 3, and the others move up by one.
        place = static_cast<int>(mRealTimeKillItems.size()) - 1;
    }
    row->SetDate(m.MAtkerName, m.MVictimName, m.MAtkerCamp, m.MVictimCamp);
    row->GetTransform().SetSiblingIndex(place);
}

void UICombatMain::ResetKillBroadcastUI() {
    for (RealTimeKillItem* row : mRealTimeKillItems)
        row->ForceHide();
    ShowMultipyKillImage(mImgDouble, false);
    ShowMultipyKillImage(mImgTriple, false);
}

void UICombatMain::ShowMultipyKillImage(eng::ui::Image* image, bool show) {
    if (image == nullptr)
        return;
    // The timer is selected by image, index 1 for the triple and 0 for anything else. StepBanners
    // uses the same order in its array.
    float& hide = mBannerHide[image == mImgTriple ? 1 : 0];
    if (!show) {
        // Zeroing the timer makes StepBanners skip this banner.
        hide = 0.f;
        image->GetObject().SetActive(false);
        return;
    }
    eng::Color c = image->GetColor();
    // Alpha is set back to full before showing, as an earlier showing may have left the image
    // faded.
    c.a = 1.f;
    image->SetColor(c);
    // Switching off and on restarts an image that is still visible, so a second double kill plays
    // from the beginning. Evaluating at 0 then applies the first pose at once.
    image->GetObject().SetActive(false);
    image->GetObject().SetActive(true);
    if (auto* anim = image->GetObject().GetComponent<eng::Animator>()) {
        anim->ResetToDefaults();
        anim->Evaluate(0.0);
    }
    // Set anew on each showing, so a repeated banner gets its full time and not the rest of the
    // previous one.
    hide = kMultiKillShowSeconds;
}

// Banner timers count only frames in which the screen is shown.
void UICombatMain::StepBanners(float dt) {
    eng::ui::Image* banners[] = {mImgDouble, mImgTriple};
    for (int i = 0; i < 2; ++i) {
        float& hide = mBannerHide[static_cast<std::size_t>(i)];
        // Zero means that no hiding is due. The timer is reset to exactly zero below, so the image
        // is switched off once and not in each frame.
        if (hide <= 0.f)
            continue;
        hide -= dt;
        if (hide <= 0.f) {
            hide = 0.f;
            if (banners[i] != nullptr)
                banners[i]->GetObject().SetActive(false);
        }
    }
}

void UICombatMain::UpdateProg() {
    Q::PaintManager* paint = InMatch::Paint();
    // Without a paint manager the bars and texts keep their last values.
    if (paint == nullptr)
        return;
    // Shares are capped at 1 from above only. A value below zero passes through to the fill and
    // the text, and the label positions below handle it separately.
    redProg = std::min(paint->redRatio, 1.f);
    blueProg = std::min(paint->blueRatio, 1.f);
    // Read once from the red label before anything moves. Its y and z are used for all four
    // labels, which therefore sit at one height.
    const glm::vec3 like = mTextRedProg->GetTransform().LocalPosition();
    mImgFillCampA->SetFillAmount(redProg);
    mImgFillCampAResult->SetFillAmount(redProg);
    mTextRedProg->SetText(ShareText(redProg));
    mTextRedProgResult->SetText(ShareText(redProg));
    // The label travels with the end of the fill: at 0.5 it stands at the inset plus half the
    // travel. Below zero it stays at the inset.
    const float xa = redProg < 0.f ? kProgLabelInset : kProgLabelInset + kProgLabelTravel * redProg;
    PlaceLabel(mTextRedProg, xa, like);
    PlaceLabel(mTextRedProgResult, xa, like);
    mImgFillCampB->SetFillAmount(blueProg);
    mImgFillCampBResult->SetFillAmount(blueProg);
    mTextBlueProg->SetText(ShareText(blueProg));
    mTextBlueProgResult->SetText(ShareText(blueProg));
    // The blue side mirrors the red one with both terms negated, so the two labels move in
    // opposite directions.
    const float xb =
        blueProg < 0.f ? -kProgLabelInset : -kProgLabelInset - kProgLabelTravel * blueProg;
    PlaceLabel(mTextBlueProg, xb, like);
    PlaceLabel(mTextBlueProgResult, xb, like);
}

void UICombatMain::ShowSettlementAndJump() {
    Show(mNegoCombat, false);
    Show(mNegoSettlement, true);
    if (auto* audio = Q::GameAudioMgr::Instance)
        audio->PlaySystemAudio("battleResult1SFX", 0, 1.f);
    // Without a controller the panel is still shown, but no settlement is requested.
    Q::CombatLogicSingleton* combat = InMatch::Controller();
    if (combat == nullptr)
        return;
    // The controller's own token ends the wait when the match is destroyed. A Ref is handed over
    // instead of the pointer, because the task outlives this call.
    RequestSettlementLater(eng::Ref<Q::CombatLogicSingleton>(combat), combat->DestroyToken(),
                           settlementShowTime)
        .Forget();
}

void UICombatMain::onBtnPauseClicked() {
    // The screen is hidden, not closed, so clock, cooldowns and listeners keep their state for the
    // return from the settings.
    SetVisible(false);
    OpenScreen("UICombatSettings");
    if (auto* analytics = Q::AnalyticsAgent::Instance)
        analytics->LogClickUITimes("局内设置");
}

void UICombatMain::onBtnSkillClicked() {
    // The click just writes a log line; no cast is started from this handler.
    eng::LogInfo("-----ShotOk----");
}

void UICombatMain::OnFrame() {
    if (mNegoCombat == nullptr)
        return;
    const float dt = InMatch::FrameSeconds();
    // 1. the revive countdown
    if (mNegoReviveCountdown->ActiveSelf()) {
        // Clamped at zero so the test below also catches a frame longer than the remaining wait.
        coutdownTime = std::max(coutdownTime - dt, 0.f);
        if (coutdownTime <= 0.f) {
            mNegoReviveCountdown->SetActive(false);
            EH_ShowCombatUI(true);
        }
    }
    // 2. the countdown and the bars
    if (IsInCombat) {
        leftCombatTime -= dt;
        // The cap applies to the display alone: with 130 seconds left the label shows 100 and
        // begins to move once the real clock falls below that.
        const float shown = std::min(leftCombatTime, 100.f);
        mTextLeftTime->SetText(fmt::format("{}", InMatch::CeilSeconds(shown)));
        auto* labelAnim = mTextLeftTime->GetObject().GetComponent<eng::Animator>();
        if (shown <= 0.f) {
            // Replaces the text just set, which can be a negative number if the last frame
            // overshot zero. The label's animator is turned off before the colour is set, so that
            // it does not write over the white.
            mTextLeftTime->SetText("0");
            if (labelAnim != nullptr)
                labelAnim->SetEnabled(false);
            mTextLeftTime->SetColor({1.f, 1.f, 1.f, 1.f});
            IsInCombat = false;
            // Keeps the settlement from being opened and requested twice should the clock reach
            // zero again.
            if (!isBattleOver) {
                isBattleOver = true;
                ShowSettlementAndJump();
            }
            Show(mNegoCombat, false);
        } else {
            // The flag makes the warning sound and the label animation start once, in the first
            // frame with 5 seconds or less.
            if (shown <= 5.f && !isInitedAnim) {
                if (labelAnim != nullptr)
                    labelAnim->SetEnabled(true);
                if (auto* audio = Q::GameAudioMgr::Instance)
                    audio->PlayUIAudio("end5s001", 0, 1.f);
                isInitedAnim = true;
            }
            updateProgTime -= dt;
            // The bars are refreshed at an interval, as the text and layout work is not needed in
            // each frame. The interval restarts from its full length, so a late frame is not made
            // up for.
            if (updateProgTime <= 0.f) {
                updateProgTime = kProgRefreshSeconds;
                UpdateProg();
            }
        }
    }
    // 3. the skill cooldown; 4. the dive's pressed look; 5. the development keys
    mControls.StepSkillCd(dt);
    mControls.StepDivePressedLook();
    // Works on seats 1 to 6, and the predicate picks fighters of a camp other than the local one.
    mControls.StepDevelopmentKeys(
        1, 6, [](const Q::CharacterSystem& local, const Q::CharacterSystem& other) {
            return other.MCamp != local.MCamp;
        });
    // 6. the dive cooldown
    if (curDiveCd > 0.f) {
        curDiveCd -= dt;
        if (mControls.ImgDiveCD != nullptr)
            mControls.ImgDiveCD->SetFillAmount(curDiveCd / maxDiveCd);
        // The timer can end slightly below zero; it is set to exactly zero so that this block
        // stops running and OnDiveCDOver is called once per cooldown.
        if (curDiveCd <= 0.f) {
            curDiveCd = 0.f;
            OnDiveCDOver();
        }
    }
    StepBanners(dt);
}

}  // namespace Hotfix::UI
