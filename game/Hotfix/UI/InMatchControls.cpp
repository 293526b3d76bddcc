/*
 * Runs the on-screen controls of a match: it finds the widgets, picks the sticks for the platform,
 * shows the skill cooldown and the pressed dive button, and releases the sticks. Bind comes first,
 * since it fills the widget pointers the other methods work on. SetSkillControlFromFighter then
 * chooses between skill button and skill stick, and the cooldown methods follow that choice
 * through hasSkillJoy. StartSkillCd sets the timers that StepSkillCd counts down.
 * InMatchScreenFrame handles the coloured screen border on its own.
 */
#include "Hotfix/UI/InMatchControls.h"

#include <cmath>
#include <typeinfo>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Effect/BorderController.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/InputSystem/FloatingJoystick.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"
#include "engine/input/screen_controls.h"
#include "engine/platform/device.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace Q = Marrowfen::Quillory;

namespace InMatch {

// Instance is touched only after isInstanceAlive has agreed; otherwise callers get null and have
// to test for it.
Q::CombatLogicSingleton* Controller() {
    return Q::CombatLogicSingleton::isInstanceAlive() ? &Q::CombatLogicSingleton::Instance()
                                                      : nullptr;
}

Q::PaintManager* Paint() {
    return Q::PaintManager::isInstanceAlive() ? &Q::PaintManager::Instance() : nullptr;
}

// The pointer is borrowed from the combat's LocalPlayer, so fetch it anew for each use instead of
// storing it.
Q::CharacterSystem* LocalFighter() {
    Q::CombatLogicSingleton* combat = Controller();
    return combat != nullptr ? combat->LocalPlayer.get() : nullptr;
}

Q::PlayerInput* Input() {
    Q::CombatLogicSingleton* combat = Controller();
    return combat != nullptr ? combat->MPlayerInput.get() : nullptr;
}

bool UsesEditorSticks() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return false;
    const eng::PlatformProfile platform = engine->Device().Platform();
    return platform == eng::PlatformProfile::WindowsEditor ||
           platform == eng::PlatformProfile::MacEditor;
}

// A local player without a seat in the room counts as camp None.
Q::CombatCamp GetCurrentPlayerCamp() {
    const auto& room = Q::GameDataMgr::Instance().MRoomData();
    const auto* seat = room.Find(room.LocalPlayerId);
    return seat != nullptr ? seat->Camp : Q::CombatCamp::None;
}

// Without an engine the step is 0, so timers fed with it stand still.
float FrameSeconds() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
}

// Rounds up so that a countdown reads 0 only when the time is over: 2.1 gives 3 and 0.2 gives 1.
int CeilSeconds(float seconds) {
    return static_cast<int>(std::ceil(seconds));
}

}  // namespace InMatch

namespace {

// Never returns null: a widget without the component throws, naming field, path and type, so a
// layout mismatch shows up during Bind and not at first use.
template <typename T>
T* Need(eng::GameObject& object, std::string_view field, const std::string& path) {
    T* c = object.GetComponent<T>();
    if (c == nullptr)
        throw eng::InvalidOperationError(
            fmt::format("widget {} at \"{}\" is not a {}", field, path, typeid(T).name()));
    return c;
}

template <typename T>
T* Bound(const WidgetFinder& find, std::string_view field, const std::string& path) {
    return Need<T>(find(field, path), field, path);
}

void SetActive(eng::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

template <typename C>
void SetEnabled(C* component, bool enabled) {
    if (component != nullptr)
        component->SetEnabled(enabled);
}

void ShowImage(eng::ui::Image* image, bool show) {
    if (image != nullptr)
        image->GetObject().SetActive(show);
}

}  // namespace

void InMatchControls::Bind(const WidgetFinder& find, const std::string& root) {
    using eng::ui::Button;
    using eng::ui::Image;
    // The root is put in front as it is, so it must be empty or end in a slash: "Panel/" gives
    // "Panel/BtnDive".
    const auto path = [&root](const char* rest) { return root + rest; };
    NegoMoveJoyRoot = &find("mNegoMoveJoyRoot", path("NegoMoveJoyRoot"));
    moveStick =
        Need<Q::FloatingJoystick>(*NegoMoveJoyRoot, "mNegoMoveJoyRoot", path("NegoMoveJoyRoot"));
    NegoMoveJoy = &find("mNegoMoveJoy", path("NegoMoveJoyRoot/Bg/NegoMoveJoy"));
    NegoShotJoyRoot = &find("mNegoShotJoyRoot", path("NegoShotJoyRoot"));
    shotStick =
        Need<Q::FloatingJoystick>(*NegoShotJoyRoot, "mNegoShotJoyRoot", path("NegoShotJoyRoot"));
    NegoShotJoy = &find("mNegoShotJoy", path("NegoShotJoyRoot/Bg/NegoShotJoy"));
    NegoPCMove = &find("mNegoPCMove", path("NegoPCMove"));
    NegoPCMoveJoy = &find("mNegoPCMoveJoy", path("NegoPCMove/NegoPCMoveJoy"));
    pcMoveStick = Need<eng::input::ScreenStick>(*NegoPCMoveJoy, "mNegoPCMoveJoy",
                                                path("NegoPCMove/NegoPCMoveJoy"));
    NegoPCShot = &find("mNegoPCShot", path("NegoPCShot"));
    NegoPCShotJoy = &find("mNegoPCShotJoy", path("NegoPCShot/NegoPCShotJoy"));
    pcShotStick = Need<eng::input::ScreenStick>(*NegoPCShotJoy, "mNegoPCShotJoy",
                                                path("NegoPCShot/NegoPCShotJoy"));
    BtnDive = Bound<Button>(find, "mBtnDive", path("BtnDive"));
    // Button and ScreenButton sit on the same object. The enabling methods below switch only the
    // ScreenButton.
    diveButton = Need<eng::input::ScreenButton>(BtnDive->GetObject(), "mBtnDive", path("BtnDive"));
    ImgDiveCD = Bound<Image>(find, "mImgDiveCD", path("BtnDive/ImgDiveCD"));
    ImgDive = Bound<Image>(find, "mImgDive", path("BtnDive/ImgDive"));
    BtnSkill = Bound<Button>(find, "mBtnSkill", path("BtnSkill"));
    skillButton =
        Need<eng::input::ScreenButton>(BtnSkill->GetObject(), "mBtnSkill", path("BtnSkill"));
    ImgSkillCdMask = Bound<Image>(find, "mImgSkillCdMask", path("BtnSkill/ImgSkillCdMask"));
    ImgSkllCdProg = Bound<Image>(find, "mImgSkllCdProg", path("BtnSkill/ImgSkllCdProg"));
    NegoRole03Skill = &find("mNegoRole03Skill", path("NegoRole03Skill"));
    NegoRole03SkillJoy = &find("mNegoRole03SkillJoy", path("NegoRole03Skill/NegoRole03SkillJoy"));
    skillStick = Need<eng::input::ScreenStick>(*NegoRole03SkillJoy, "mNegoRole03SkillJoy",
                                               path("NegoRole03Skill/NegoRole03SkillJoy"));
    NegoRole03SkillJoyCdMask =
        Bound<Image>(find, "mNegoRole03SkillJoyCdMask",
                     path("NegoRole03Skill/NegoRole03SkillJoy/NegoRole03SkillJoyCdMask"));
    ImgRole03SkillCdProg =
        Bound<Image>(find, "mImgRole03SkillCdProg", path("NegoRole03Skill/ImgRole03SkillCdProg"));
}

// Exactly one pair of sticks is meant to be active; ReleaseSticks repeats the same platform test
// to reach that pair.
void InMatchControls::ChooseSticks() {
    const bool editor = InMatch::UsesEditorSticks();
    SetActive(NegoPCMove, editor);
    SetActive(NegoPCShot, editor);
    SetActive(NegoMoveJoyRoot, !editor);
    SetActive(NegoShotJoyRoot, !editor);
}

// Without a local fighter the earlier choice stays, so this has to be called again once the
// fighter exists.
void InMatchControls::SetSkillControlFromFighter() {
    const Q::CharacterSystem* fighter = InMatch::LocalFighter();
    if (fighter == nullptr)
        return;
    // A fighter without a role configuration gets the plain button.
    const bool joy = fighter->roleCfg != nullptr &&
                     fighter->roleCfg->SkillCastType == cfg::Ferrowick::SkillCastType::ReleaseJoy;
    SetActive(BtnSkill != nullptr ? &BtnSkill->GetObject() : nullptr, !joy);
    SetActive(NegoRole03Skill, joy);
    hasSkillJoy = joy;
}

// With markCd false, IsCd is left alone until the next StepSkillCd sets it, provided seconds is
// above 0.
void InMatchControls::StartSkillCd(float seconds, bool markCd) {
    maxCd = seconds;
    curCd = seconds;
    if (markCd)
        IsCd = true;
    if (hasSkillJoy) {
        SetSkillStickEnabled(false);
        ShowImage(NegoRole03SkillJoyCdMask, true);
    } else {
        // Only the mask goes up here; the button's input is switched separately through
        // SetSkillButtonEnabled.
        ShowImage(ImgSkillCdMask, true);
    }
}

void InMatchControls::StepSkillCd(float dt, SkillCdEnd end) {
    if (maxCd > 0.f && curCd > 0.f) {
        IsCd = true;
        eng::ui::Image* prog = hasSkillJoy ? ImgRole03SkillCdProg : ImgSkllCdProg;
        if (prog != nullptr)
            prog->SetFillAmount(curCd / maxCd);
        curCd -= dt;
    }
    // Leaves while time remains, and also when no cooldown was running, unless EnableWhenIdle asks
    // for the end steps on idle calls too.
    if (curCd > 0.f || (!IsCd && end != SkillCdEnd::EnableWhenIdle))
        return;
    IsCd = false;
    // HideMaskOnly takes the mask off but does not enable the stick or button again.
    if (end == SkillCdEnd::HideMaskOnly) {
        ShowImage(hasSkillJoy ? NegoRole03SkillJoyCdMask : ImgSkillCdMask, false);
    } else if (hasSkillJoy) {
        SetSkillStickEnabled(true);
        ShowImage(NegoRole03SkillJoyCdMask, false);
    } else {
        ShowImage(ImgSkillCdMask, false);
        SetSkillButtonEnabled(true);
    }
}

void InMatchControls::StepDivePressedLook() {
    Q::PlayerInput* input = InMatch::Input();
    // A missing input object counts as not pressed, which hides the image.
    const bool pressed = input != nullptr && input->Player().DiveBtn().ReadFloat() > 0.5f;
    ShowImage(ImgDive, pressed);
}

void InMatchControls::ReleaseSticks() {
    if (InMatch::UsesEditorSticks()) {
        if (pcMoveStick != nullptr)
            pcMoveStick->Release();
        if (pcShotStick != nullptr)
            pcShotStick->Release();
    } else {
        // There is no pointer event behind this forced release, hence the null argument.
        if (moveStick != nullptr)
            moveStick->PointerReleased(nullptr);
        if (shotStick != nullptr)
            shotStick->PointerReleased(nullptr);
    }
    // The skill stick belongs to neither platform pair, so it is released in both cases.
    if (skillStick != nullptr)
        skillStick->Release();
}

// Works in the Windows editor only, although UsesEditorSticks accepts the Mac editor too. Both ids
// are included in the range, and target receives the local fighter first and the candidate second.
void InMatchControls::StepDevelopmentKeys(
    int firstId, int lastId,
    const std::function<bool(const Q::CharacterSystem&, const Q::CharacterSystem&)>& target) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr || engine->Device().Platform() != eng::PlatformProfile::WindowsEditor)
        return;
    Q::CombatLogicSingleton* combat = InMatch::Controller();
    Q::PlayerInput* input = InMatch::Input();
    if (combat == nullptr || input == nullptr)
        return;
    const Q::CharacterSystem* local = combat->LocalPlayer.get();
    if (input->Player().TestKillBtn().WasTriggered() && local != nullptr) {
        for (int id = firstId; id <= lastId; ++id) {
            const auto fighter = combat->GetCharacterSystem(id);
            // Ids without a fighter are skipped. The local fighter's MId is passed along with the
            // loss of health.
            if (fighter != nullptr && target(*local, *fighter))
                fighter->ChangeHp(local->MId, -10000);
        }
    } else if (input->Player().TestPauseAI().WasTriggered()) {
        combat->PauseAI();
    }
}

// Switches the input component and not the object, so a disabled button stays on screen.
void InMatchControls::SetSkillButtonEnabled(bool enabled) {
    SetEnabled(skillButton, enabled);
}

void InMatchControls::SetDiveButtonEnabled(bool enabled) {
    SetEnabled(diveButton, enabled);
}

void InMatchControls::SetSkillStickEnabled(bool enabled) {
    SetEnabled(skillStick, enabled);
}

void InMatchScreenFrame::Bind(const WidgetFinder& find) {
    NegoScreenEft = &find("mNegoScreenEft", "NegoScreenEft");
    RawImgScreenFrame =
        Bound<eng::ui::RawImage>(find, "mRawImgScreenFrame", "NegoScreenEft/RawImgScreenFrame");
    NegoScreenEft->SetActive(false);
    // Fetched without Need, because a frame without a BorderController is allowed; Show tests for
    // it.
    mBorderController = RawImgScreenFrame->GetObject().GetComponent<Q::BorderController>();
}

void InMatchScreenFrame::Show(bool show) {
    // The colour is set on the first call, even one that hides the frame, and not in Bind, as it
    // depends on the local player's room data. Later calls only switch visibility.
    if (!mHasInitScreenEftColor) {
        mHasInitScreenEftColor = true;
        auto& data = Q::GameDataMgr::Instance();
        const float alpha = mBorderController != nullptr ? mBorderController->maxAlpha : 1.f;
        if (mBorderController != nullptr)
            mBorderController->ShowBorder(data.GetCampColor(data.MRoomData().LocalPlayerId));
        if (RawImgScreenFrame != nullptr) {
            // Comes after ShowBorder and replaces the alpha alone, so the colour already on the
            // image is kept.
            eng::Color c = RawImgScreenFrame->GetColor();
            c.a = alpha;
            RawImgScreenFrame->SetColor(c);
        }
    }
    SetActive(NegoScreenEft, show);
}

}  // namespace Hotfix::UI
