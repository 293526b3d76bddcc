/*
 * Runs the aim display and the firing of a cone shot as a small state machine. ShowIndicator moves
 * None to Showing and marks the stick as held through OnlyOnce; HideIndicator, the release, fires
 * and enters CDing. OnFrame then runs the cooldown down to Disappearing, and a frame later returns
 * to Showing if the stick is held or to None if not. InitializeIndicator has to bind a fighter
 * first, since without one a release fires nothing.
 */
#include "Hotfix/GameLogic/Combat/View/ShotFanIndicator.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicatorParts.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

namespace Parts = ShotIndicatorParts;

namespace {
constexpr int kLocalShotShake = 7;
}  // namespace

// ApplyState runs only on a real change, so setting the current state again does not touch the
// images.
void ShotFanIndicator::mState(AimState state) {
    if (state == _mState)
        return;
    _mState = state;
    eng::GameObject* root = aimRoot.Get();
    // ShowIndicator fills aimRoot only on its first call, so a state change before that falls back
    // to the object of the aim rect.
    if (root == nullptr && _AimRootRectTransform.Get() != nullptr)
        root = &_AimRootRectTransform.Get()->GetObject();
    Parts::ApplyState(state, _ImgCircle.Get(), imgAim.Get(), root, curCDTime, maxCDTime);
}

void ShotFanIndicator::OnWake() {
    GetTransform().SetLocalPosition(_offset);
    // Outside a match (no tuning asset, no sides) the template keeps its own colour.
    if (eng::ui::Image* aim = imgAim.Get(); aim && GameDataMgr::Instance().GameConfig)
        aim->SetColor(GameDataMgr::Instance().GetLocalPlayerCampColor());
    CRed.a = 0.5f;
}

void ShotFanIndicator::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    mShowIndicatorCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    playerTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    // Kept so that UpdateAim can undo any turn inherited from the parent and measure the stick
    // against a fixed frame.
    initialWorldRotation = GetTransform().Rotation();
    mState(AimState::None);
    // Cleared separately because the setter above returns early when the state is already None.
    curCDTime = 0.f;
    const cfg::Ferrowick::Skill* row = system ? system->NormalAtkCfg() : nullptr;
    maxCDTime = Parts::CooldownOf(row != nullptr ? row->Cd : 0.f);
}

void ShotFanIndicator::OnFrame() {
    switch (_mState) {
        case AimState::Disappearing:
            // Disappearing lasts until the next frame, which picks the state by whether the stick
            // is still held.
            mState(OnlyOnce ? AimState::Showing : AimState::None);
            break;
        case AimState::CDing: {
            if (curCDTime > 0.f)
                curCDTime -= static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
            eng::ui::Image* circle = _ImgCircle.Get();
            // The ring shows the share of the cooldown that is left: 0.5 s of 2 s fills a quarter.
            if (circle != nullptr)
                circle->SetFillAmount(curCDTime / maxCDTime);
            // The last step usually overshoots, for example 0.01 s less a 0.016 s frame gives
            // -0.006, so the fill is set to exactly 0 before the ring is hidden.
            if (curCDTime <= 0.f) {
                if (circle != nullptr)
                    circle->SetFillAmount(0.f);
                Parts::ShowObject(circle, false);
                mState(AimState::Disappearing);
            }
            break;
        }
        case AimState::None:
            if (eng::ui::Image* circle = _ImgCircle.Get();
                circle && circle->GetObject().ActiveSelf())
                Parts::ShowObject(circle, false);
            return;
        case AimState::Showing:
            break;
    }
    // Reached during the cooldown too, so a held stick keeps turning the aim while no shot is
    // possible.
    if (OnlyOnce)
        UpdateAim();
}

void ShotFanIndicator::UpdateAim() {
    GetTransform().SetRotation(initialWorldRotation);
    const CharacterSystem* fighter = mShowIndicatorCharacterSystem.get();
    const glm::vec2 stick = IndicatorAim::LocalShotStick();
    // A stick at rest keeps the last bearing.
    if (fighter == nullptr || (stick.x == 0.f && stick.y == 0.f))
        return;
    const IndicatorAim::Bearing bearing = IndicatorAim::OfStick(stick);
    shotAngle = bearing.shotAngle;
    if (eng::ui::RectBox* root = _AimRootRectTransform.Get()) {
        // A fighter with factor -1 gets the root turned by half a circle, so 30 becomes 210. Only
        // the drawing changes; shotAngle stays as the stick gave it.
        const float z = fighter->MFactor() == -1 ? bearing.rootAngle + 180.f : bearing.rootAngle;
        root->GetTransform().SetLocalRotation(eng::Transform::EulerToQuat({0.f, 0.f, z}));
    }
}

void ShotFanIndicator::ShowIndicator() {
    if (eng::ui::RectBox* root = _AimRootRectTransform.Get()) {
        root->GetObject().SetActive(true);
        if (imgAim.Get() == nullptr)
            imgAim = eng::Ref<eng::ui::Image>(root->GetObject().GetComponent<eng::ui::Image>());
        if (aimRoot.Get() == nullptr)
            aimRoot = eng::Ref<eng::GameObject>(&root->GetObject());
    }
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(true);
    // A cooldown in progress is left alone. OnlyOnce, set below, brings the aim back to Showing
    // when it ends.
    if (_mState == AimState::Disappearing || _mState == AimState::None)
        mState(AimState::Showing);
    OnlyOnce = true;
}

void ShotFanIndicator::HideIndicator() {
    // A release without a show before it, or a second release in a row, fires nothing.
    if (!OnlyOnce)
        return;
    if (_mState != AimState::CDing && mShowIndicatorCharacterSystem) {
        if (!mShowIndicatorCharacterSystem->IsDead())
            Shot();
        // Asked again after Shot, so a fighter who was dead before the shot or is dead by its end
        // goes to None and no cooldown runs on.
        if (mShowIndicatorCharacterSystem->IsDead()) {
            if (eng::ui::Image* circle = _ImgCircle.Get())
                circle->SetFillAmount(0.f);
            mState(AimState::None);
        }
    }
    OnlyOnce = false;
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(false);
}

// Needs a bound fighter, which HideIndicator checks before calling.
void ShotFanIndicator::Shot() {
    CharacterSystem& fighter = *mShowIndicatorCharacterSystem;
    PlayerView* view = fighter.MPlayerView();
    const cfg::Ferrowick::Role* role = fighter.RoleCfg();
    // Leaves before the sound, the effect and the state change, so a refused shot starts no
    // cooldown.
    if (!IndicatorAim::HasShotRows(fighter, "ShotFanIndicator"))
        return;
    IndicatorAim::PlayShotSound(fighter, 1.f);
    EffectManager::Instance().ShowPlayerEffectAsync(role->ShotEft, view, 1.f).Forget();
    const eng::Transform& t = view->GetTransform();
    if (CombatLogicSingleton::isInstanceAlive()) {
        CombatLogicSingleton& controller = CombatLogicSingleton::Instance();
        // The stroke starts _paintOffset ahead along the body's facing, but its direction is
        // shotAngle, the last bearing taken from the stick.
        controller.SetOtherRoleAtkParams(fighter.MId, fighter.MCamp,
                                         t.Position() + t.Forward() * _paintOffset, shotAngle,
                                         role->PaintShapeParam1, 0, 0);
        controller.MakeFanDamage(fighter.MId, fighter.NormalAtkCfg());
    }
    if (fighter.IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(kLocalShotShake);
    // Outside the match check, so the cooldown and the rotation hold also follow a shot fired with
    // no match instance alive.
    mState(AimState::CDing);
    view->HoldonRotation(_HoldonTime);
}

}  // namespace Marrowfen::Quillory
