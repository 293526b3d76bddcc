/*
 * Aims a straight shot while the stick is held and fires it on release. ShowIndicator sets
 * OnlyOnce, and while that flag is set OnFrame calls UpdateAim, which casts a ray and leaves the
 * end point, distance, hit fighter and hit box in fields. HideIndicator then calls Shot, which
 * reads those fields without casting again, so a shot uses the last aimed frame. Shot starts the
 * cooldown, OnFrame counts it down, and ShotIndicatorParts applies each state change to the
 * images. InitializeIndicator has to run first, because it supplies the fighter, the ray mask and
 * the ray length.
 */
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicatorParts.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

namespace Parts = ShotIndicatorParts;

namespace {
constexpr float kShotEffectLength = 12.f;
constexpr int kLocalShotShake = 3;
constexpr int kExtraSplashSurface = 1;
constexpr float kExtraSplashHeight = 0.12f;
constexpr float kExtraSplashRadius = 2.5f;
constexpr const char* kHitEffect = "bomb001";

// Falls back to the default of a fresh GameConfig when none is loaded, so the ray has a length
// either way.
float Role03MaxLength() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03MaxLength : ::GameConfig{}.Role03MaxLength;
}
}  // namespace

void ShotIndicator::mState(AimState state) {
    // Without this return, setting CDing during a cooldown would refill curCDTime through
    // ApplyState.
    if (state == _mState)
        return;
    _mState = state;
    // aimRoot may be unset until the first ShowIndicator, so the object is taken from the rect box
    // in that case.
    eng::GameObject* root = aimRoot.Get();
    if (root == nullptr && _AimRootRectTransform.Get() != nullptr)
        root = &_AimRootRectTransform.Get()->GetObject();
    Parts::ApplyState(state, _ImgCircle.Get(), imgAim.Get(), root, curCDTime, maxCDTime);
}

void ShotIndicator::OnWake() {
    GetTransform().SetLocalPosition(_offset);
    // When the aim rect is set, the Image on its object replaces the template's imgAim.
    if (eng::ui::RectBox* box = _ImgAimRectTransform.Get())
        imgAim = eng::Ref<eng::ui::Image>(box->GetObject().GetComponent<eng::ui::Image>());
    // Outside a match (no tuning asset, no sides) the template keeps its own colour.
    if (eng::ui::Image* aim = imgAim.Get(); aim && GameDataMgr::Instance().GameConfig)
        aim->SetColor(GameDataMgr::Instance().GetLocalPlayerCampColor());
    CRed.a = 0.5f;
}

void ShotIndicator::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    mShowIndicatorCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    playerTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    rayCastMask = kRayCastMask;
    // UpdateAim puts this world rotation back on each aimed frame, so the indicator does not turn
    // with its parent; only the aim root is rotated.
    initialWorldRotation = GetTransform().Rotation();
    maxDistance = Role03MaxLength();
    // This does nothing if the state is already None, the field's start value. OnFrame's None case
    // hides a circle that is still active then.
    mState(AimState::None);
    curCDTime = 0.f;
    const cfg::Ferrowick::Skill* row = system ? system->NormalAtkCfg() : nullptr;
    // A missing row counts as 0 and so gets the default cooldown. The result is above 0, which
    // OnFrame needs because it divides by it.
    maxCDTime = Parts::CooldownOf(row != nullptr ? row->Cd : 0.f);
}

void ShotIndicator::OnFrame() {
    switch (_mState) {
        // This state lasts until the next frame: a stick held through the end of the cooldown goes
        // back to Showing with a full circle, otherwise the indicator goes idle.
        case AimState::Disappearing:
            mState(OnlyOnce ? AimState::Showing : AimState::None);
            break;
        case AimState::CDing: {
            if (curCDTime > 0.f)
                curCDTime -= static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
            eng::ui::Image* circle = _ImgCircle.Get();
            // The fill is the share of the cooldown left: with 0.5 s of 2 s to go it is 0.25.
            if (circle != nullptr)
                circle->SetFillAmount(curCDTime / maxCDTime);
            // The last step can take curCDTime below 0, so the fill is set to exactly 0 before the
            // circle is hidden.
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
    // Aiming goes on during the cooldown too, so the fields are current if the stick is released
    // just after it ends.
    if (OnlyOnce)
        UpdateAim();
}

void ShotIndicator::UpdateAim() {
    GetTransform().SetRotation(initialWorldRotation);
    // The box is looked up anew each frame; a kept one would take damage after the aim had moved
    // off it.
    hitedBox.Reset();
    const CharacterSystem* fighter = mShowIndicatorCharacterSystem.get();
    eng::Transform* player = playerTransform.Get();
    if (fighter == nullptr || player == nullptr)
        return;
    const glm::vec3 position = player->Position();
    const glm::vec3 forward = player->Forward();
    // _offset is added along world axes and does not turn with the fighter. Trigger colliders are
    // ignored.
    const auto hit = eng::Engine::Current()->Physics().Raycast(
        position + _offset, forward, maxDistance, static_cast<std::uint32_t>(rayCastMask),
        eng::TriggerQuery::Ignore);
    if (hit) {
        endPosition = hit->point;
        eng::GameObject& object = hit->collider->GetObject();
        PlayerView* target = object.GetComponent<PlayerView>();
        const CharacterSystem* other = target != nullptr ? target->mCharacterSystem.get() : nullptr;
        // A fighter of the same camp still ends the ray at its point, but leaves the hit id at 0.
        if (other != nullptr && other->MCamp != fighter->MCamp) {
            hitCharacterId = other->MId;
            AdditionPaintPos = target->GetTransform().Position();
        } else {
            hitCharacterId = 0;
        }
        if (CombatBox* box = object.GetComponent<CombatBox>()) {
            hitedBox = eng::Ref<CombatBox>(box);
            AdditionPaintPos = box->GetTransform().Position();
        }
        // The distance runs from the fighter's position, not from the ray's start: with an offset
        // of (0, 1, 0) and a hit 10 ahead at height 1 it is about 10.05.
        shotDistance = glm::distance(position, endPosition);
    } else {
        endPosition = position + forward * maxDistance;
        shotDistance = Role03MaxLength();
        hitCharacterId = 0;
    }
    const IndicatorAim::Bearing bearing =
        IndicatorAim::OfStick(IndicatorAim::LocalShotStickOrForward(*fighter));
    shotAngle = bearing.shotAngle;
    if (eng::ui::RectBox* root = _AimRootRectTransform.Get()) {
        // For a factor of -1 the arrow is turned by half a circle, so a root angle of 30 becomes
        // 210.
        const float z = fighter->MFactor() == -1 ? bearing.rootAngle + 180.f : bearing.rootAngle;
        root->GetTransform().SetLocalRotation(eng::Transform::EulerToQuat({0.f, 0.f, z}));
    }
    // The end point moves back towards the fighter only after shotDistance is measured, so the hit
    // effect shifts but the shot's length does not.
    endPosition -= forward;
}

void ShotIndicator::ShowIndicator() {
    Parts::ShowObject(_ImgAimRectTransform.Get(), true);
    if (aimRoot.Get() == nullptr && _AimRootRectTransform.Get() != nullptr)
        aimRoot = eng::Ref<eng::GameObject>(&_AimRootRectTransform.Get()->GetObject());
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(true);
    // During a cooldown the state is left alone, so pressing the stick again does not cut the
    // countdown short.
    if (_mState == AimState::Disappearing || _mState == AimState::None)
        mState(AimState::Showing);
    OnlyOnce = true;
}

void ShotIndicator::HideIndicator() {
    // A release with no ShowIndicator before it, or a second release, fires nothing.
    if (!OnlyOnce)
        return;
    if (_mState != AimState::CDing && mShowIndicatorCharacterSystem) {
        if (!mShowIndicatorCharacterSystem->IsDead())
            Shot();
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

void ShotIndicator::Shot() {
    CharacterSystem& fighter = *mShowIndicatorCharacterSystem;
    PlayerView* view = fighter.MPlayerView();
    const cfg::Ferrowick::Role* role = fighter.RoleCfg();
    // Returning here leaves the state unchanged, so no cooldown starts for a shot that was not
    // made.
    if (!IndicatorAim::HasShotRows(fighter, "ShotIndicator"))
        return;
    IndicatorAim::PlayShotSound(fighter, 1.f);
    // The effect is scaled to the distance beyond the gun: at distance 7 and gun length 1 it is (7
    // - 1) / 12 = 0.5. A target nearer than the gun length gives 0 instead of a negative scale.
    EffectManager::Instance()
        .ShowPlayerEffectAsync(role->ShotEft, view,
                               std::max(shotDistance - _GunLength, 0.f) / kShotEffectLength)
        .Forget();
    const int damage = IndicatorAim::NormalAttackDamage(fighter);
    CombatBox* box = hitedBox.Get();
    if (box != nullptr)
        box->OnDamage(damage);
    const glm::vec3 position = view->GetTransform().Position();
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().SetOtherRoleAtkParams(
            fighter.MId, fighter.MCamp, position, shotAngle, shotDistance, hitCharacterId, damage);
    if (fighter.IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(kLocalShotShake);
    // Cleared only after the effect and the attack parameters have used it; the next UpdateAim
    // measures it again.
    shotDistance = 0.f;
    mState(AimState::CDing);
    view->HoldonRotation(_HoldonTime);
    // A shot that met only a blocker or nothing gets no hit effect and no extra splash.
    if (hitCharacterId != 0 || box != nullptr) {
        EffectManager::Instance()
            .ShowEffectAtPositionAsync(kHitEffect, fighter.MCamp, endPosition, glm::vec3(1.f))
            .Forget();
        // The splash is centred on the target's own x and z, not on the ray's hit point, and at a
        // fixed height.
        if (CombatLogicSingleton::isInstanceAlive())
            CombatLogicSingleton::Instance().AdditionPaint(
                fighter.MId, kExtraSplashSurface,
                {AdditionPaintPos.x, kExtraSplashHeight, AdditionPaintPos.z}, shotAngle,
                kExtraSplashRadius);
    }
}

}  // namespace Marrowfen::Quillory
