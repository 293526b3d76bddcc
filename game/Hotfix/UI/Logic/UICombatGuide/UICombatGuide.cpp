/*
 * Drives the on-screen hints of the guided fight: which stick, button or hint image is visible
 * follows from the guide step the director has reached. Steps arrive as TriggerGuide messages once
 * the screen listens, while onOpen replays those the director took earlier; both paths end in
 * ApplyGuideStep, so the step table exists once. The skill cooldown and the screen frame effect
 * are separate inputs, passed on to mControls and mFrame. Widgets must be bound before any step is
 * applied, and OnFrame does nothing while mNegoCombat is null.
 */
#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"
#include "SDK/Event/EventCenter.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
namespace Cb = Q::CombatEventDefine;
using GameBase::EventCenter;
using Q::EventId;
using Q::GuideState;

// Both overloads skip null, so a step can name a widget the template lacks without a check at each
// call.
void Show(eng::GameObject* object, bool show) {
    if (object != nullptr)
        object->SetActive(show);
}

void Show(eng::Component* widget, bool show) {
    if (widget != nullptr)
        widget->GetObject().SetActive(show);
}

}  // namespace

void UICombatGuide::initializeView() {
    try {
        BindWidgets();
    } catch (...) {
        // A template without one of the widgets: the per-frame step stays off.
        mNegoCombat = nullptr;
        throw;
    }
    // Clicks are bound after BindWidgets, because the table in BindClicks copies the button
    // pointers at the moment it is built.
    BindClicks(true);
}

// One table serves adding and removing, so a button added here cannot be forgotten on removal. The
// buttons must still hold the same pointers when add is false.
void UICombatGuide::BindClicks(bool add) {
    const UIScreenButtonExtension::Binding buttons[] = {
        {mBtnDive, ENG_METHOD(this, &UICombatGuide::onBtnDiveClicked)},
        {mBtnSkill, ENG_METHOD(this, &UICombatGuide::onBtnSkillClicked)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
}

void UICombatGuide::onOpen(eng::AnyRef /*userData*/) {
    Q::GameAudioMgr::BindBtnClickAudio();
    CatchUpWithDirector();
}

// The director starts its first step with the fight, which can come before the scene switch
// opens this screen: the steps already taken are applied as their messages would have.
void UICombatGuide::CatchUpWithDirector() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    // Without a director in the world there is no step to catch up with, and the screen keeps the
    // look of its template until a message comes.
    const auto directors = engine->World().FindComponents<Q::GuideDirector>();
    if (directors.empty())
        return;
    const int now = static_cast<int>(directors.front()->MState());
    const bool editor = InMatch::UsesEditorSticks();
    // Relies on the GuideState values rising in the order of play. Just the step equal to now gets
    // isStart true: with the director at Dive, the Move and Shot rows run with false and reveal
    // their controls, then the Dive row shows its button together with its hint. The upper bound
    // stops the replay at SkillFinish even if the director's state is larger.
    for (int step = static_cast<int>(GuideState::Move);
         step <= now && step <= static_cast<int>(GuideState::SkillFinish); ++step)
        ApplyGuideStep(static_cast<GuideState>(step), step == now, editor);
}

void UICombatGuide::onBtnSkillClicked() {
    // The click sends the success message directly; no cooldown or fighter is consulted here.
    Cb::OnRoleCastSkillSuccess::SendEventMessage();
}

void UICombatGuide::registerEvents() {
    auto& group = Listeners();
    group.Add<Cb::TriggerGuide>(eng::Delegate<void(const Cb::TriggerGuide&)>(
        this, "TriggerGuide",
        [this](const Cb::TriggerGuide& m) { TriggerGuide(m.MState, m.MIsStart); }));
    group.Add<Cb::ShowScreenFrameEft>(eng::Delegate<void(const Cb::ShowScreenFrameEft&)>(
        this, "ehShowScreenEft",
        [this](const Cb::ShowScreenFrameEft& m) { ehShowScreenEft(m.MIsShow); }));
    // The flag keeps a second registerEvents call from adding the listener twice, and tells
    // RemoveEventCenterListener whether there is anything to take off.
    if (!mEventCenterListening) {
        EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatGuide::EH_OnStartSkillCD));
        mEventCenterListening = true;
    }
}

void UICombatGuide::RemoveEventCenterListener() {
    if (!mEventCenterListening)
        return;
    // The delegate is built again from the same object and method as in registerEvents, since no
    // copy of it is kept; the two must stay alike for the removal to match.
    EventCenter::Instance().RemoveListener<float>(
        EventId::StartSkillCD_0f, ENG_METHOD(this, &UICombatGuide::EH_OnStartSkillCD));
    mEventCenterListening = false;
}

void UICombatGuide::removeEvents() {
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
}

void UICombatGuide::onUIDestroy() {
    // A null mBtnSkill means the buttons were not bound or have been released already. The pointer
    // is cleared below, after the unbinding that needs it, so a repeated destroy skips this step.
    if (mBtnSkill != nullptr)
        BindClicks(false);
    // removeEvents may have run before; the flag makes the second removal from the event centre a
    // no-op.
    Listeners().RemoveAllListener();
    RemoveEventCenterListener();
    mBtnSkill = nullptr;
    mBtnDive = nullptr;
}

// A step's end re-applies its row with the flag false: the hint goes, the revealed controls stay.
// The only controls hidden are the sticks of the other kind of build.
void UICombatGuide::TriggerGuide(GuideState state, bool isStart) {
    ApplyGuideStep(state, isStart, InMatch::UsesEditorSticks());
}

void UICombatGuide::ApplyGuideStep(GuideState state, bool isStart, bool editor) {
    switch (state) {
        case GuideState::Move:
            Show(mNegoPCMove, editor);
            Show(mNegoMoveJoyRoot, !editor);
            // The hint has one image per kind of build, and just the image matching the visible
            // stick is touched.
            Show(editor ? mImgMoveGuide : mImgMoveGuide2, isStart);
            break;
        case GuideState::Shot:
            // Starting to shoot also clears the movement hint, because Move has no finishing step
            // of its own in this table.
            if (editor) {
                Show(mImgMoveGuide, false);
                Show(mNegoPCShot, true);
                Show(mNegoShotJoyRoot, false);
                Show(mImgShotGuide, isStart);
            } else {
                Show(mImgMoveGuide2, false);
                Show(mNegoShotJoyRoot, true);
                Show(mImgShotGuide2, isStart);
            }
            break;
        // Both variants are hidden without asking for the build; hiding the one that was not shown
        // changes nothing.
        case GuideState::ShotFinish:
            Show(mImgShotGuide, false);
            Show(mImgShotGuide2, false);
            break;
        case GuideState::Dive:
            // Repeats the clean-up of ShotFinish, so the shot hint goes even when that step was
            // not delivered. Skill does the same for the dive hint.
            Show(mImgShotGuide, false);
            Show(mImgShotGuide2, false);
            Show(mBtnDive, true);
            Show(mImgDiveGuide, isStart);
            break;
        case GuideState::DiveFinish:
            Show(mImgDiveGuide, false);
            break;
        case GuideState::Skill:
            Show(mImgDiveGuide, false);
            Show(mBtnSkill, true);
            Show(mImgSkillGuide, isStart);
            break;
        case GuideState::SkillFinish:
            Show(mImgSkillGuide, false);
            break;
        // States outside the table leave the screen as it is.
        default:
            break;
    }
}

// Only the mask and its progress: the skill button stays as the director's steps left it.
void UICombatGuide::EH_OnStartSkillCD(float seconds) {
    mControls.StartSkillCd(seconds);
}

void UICombatGuide::ehShowScreenEft(bool show) {
    mFrame.Show(show);
}

void UICombatGuide::OnFrame() {
    if (mNegoCombat == nullptr)
        return;
    // The end mode is passed explicitly because the guide, not the cooldown, decides whether the
    // skill button is visible.
    mControls.StepSkillCd(InMatch::FrameSeconds(), InMatchControls::SkillCdEnd::HideMaskOnly);
}

}  // namespace Hotfix::UI
