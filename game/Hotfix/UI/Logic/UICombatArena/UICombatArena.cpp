#include "Hotfix/UI/UICombatArena/UICombatArena.h"

#include <utility>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/EventId.h"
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
#include "engine/ui/controls.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
namespace Ev = Q::UIEventDefine;
namespace Cb = Q::CombatEventDefine;
using GameBase::EventCenter;
using Q::EventId;

}  // namespace

void UICombatArena::initializeView() {
    try {
        BindWidgets();
    } catch (...) {
        // A template without one of the widgets: the per-frame step stays off.
        mNegoCombat = nullptr;
        throw;
    }
    BindClicks(true);
}

void UICombatArena::BindClicks(bool add) {
    const UIScreenButtonExtension::Binding buttons[] = {
        {mControls.BtnDive, ENG_METHOD(this, &UICombatArena::onBtnDiveClicked)},
        {mBtnPause, ENG_METHOD(this, &UICombatArena::onBtnPauseClicked)},
        {mControls.BtnSkill, ENG_METHOD(this, &UICombatArena::onBtnSkillClicked)},
        {mBtnReturn, ENG_METHOD(this, &UICombatArena::onBtnReturnClicked)},
        {mImgSkillCdMaskButton, ENG_METHOD(this, &UICombatArena::onBtnImgSkillCdMask)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
}

void UICombatArena::onBtnImgSkillCdMask() {
    Ev::ShowTipMsg::SendEventMessage("Cd中...", false, true);
}

// No canvas-mode message and no click sound of its own: the pause screen's binding gives the
// buttons their sound. The arena's fight can start before the scene switch opens the screen; it
// then shows its controls at once instead of waiting for a start that has passed.
void UICombatArena::onOpen(eng::AnyRef /*userData*/) {
    mControls.ChooseSticks();
    const Q::CombatLogicSingleton* combat = InMatch::Controller();
    if (combat != nullptr && combat->CurState == Q::CombatSubState::Fighting)
        EH_OnStartCombat();
}

// The arena is entered from the roles screen, whose avatar shrinks back.
void UICombatArena::onClose(bool isShutdown, eng::AnyRef userData) {
    Q::Utils::ScaleRoleSkinAvatar(0);
    UIScreen::onClose(isShutdown, std::move(userData));
}

void UICombatArena::registerEvents() {
    auto& group = Listeners();
    group.Add<Ev::ChangeUIVisible>(eng::Delegate<void(const Ev::ChangeUIVisible&)>(
        this, "ChangeUIVisible", [this](const Ev::ChangeUIVisible& m) {
            eng::Engine* engine = eng::Engine::Current();
            if (engine != nullptr && m.MUIType != nullptr &&
                m.MUIType == engine->Types().Of<UICombatArena>())
                SetVisible(m.MIsVisible);
        }));
    group.Add<Cb::StartCombat>(eng::Delegate<void(const Cb::StartCombat&)>(
        this, "EH_OnStartCombat", [this](const Cb::StartCombat&) { EH_OnStartCombat(); }));
    group.Add<Cb::ShowScreenFrameEft>(eng::Delegate<void(const Cb::ShowScreenFrameEft&)>(
        this, "ehShowScreenEft",
        [this](const Cb::ShowScreenFrameEft& m) { ehShowScreenEft(m.MIsShow); }));
    if (!mEventCenterListening) {
        EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatArena::EH_OnStartSkillCD));
        mEventCenterListening = true;
    }
}

void UICombatArena::RemoveEventCenterListener() {
    if (!mEventCenterListening)
        return;
    EventCenter::Instance().RemoveListener<float>(
        EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatArena::EH_OnStartSkillCD));
    mEventCenterListening = false;
}

void UICombatArena::removeEvents() {
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
}

void UICombatArena::onUIDestroy() {
    if (mBtnPause != nullptr)
        BindClicks(false);
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
}

void UICombatArena::EH_OnStartCombat() {
    mNegoCombat->SetActive(true);
    mControls.SetSkillControlFromFighter();
}

void UICombatArena::EH_OnStartSkillCD(float seconds) {
    mControls.StartSkillCd(seconds, false);
}

void UICombatArena::ehShowScreenEft(bool show) {
    mFrame.Show(show);
}

void UICombatArena::onBtnPauseClicked() {
    SetVisible(false);
    OpenScreen("UICombatSettings");
    if (auto* analytics = Q::AnalyticsAgent::Instance)
        analytics->LogClickUITimes("局内设置");
}

// No revive handling here: the skill control stays usable through the player's death.
void UICombatArena::OnFrame() {
    const Q::CharacterSystem* local = InMatch::LocalFighter();
    if (mNegoCombat == nullptr || local == nullptr)
        return;
    if (!hasInitSkillBtns) {
        hasInitSkillBtns = true;
        mControls.SetSkillControlFromFighter();
    }
    mControls.StepSkillCd(InMatch::FrameSeconds(), InMatchControls::SkillCdEnd::EnableWhenIdle);
    // The kill key tries the revive on the player itself.
    const int self = local->MId;
    mControls.StepDevelopmentKeys(
        self, self, [](const Q::CharacterSystem& me, const Q::CharacterSystem& other) {
            return other.MId == me.MId;
        });
}

}  // namespace Hotfix::UI
