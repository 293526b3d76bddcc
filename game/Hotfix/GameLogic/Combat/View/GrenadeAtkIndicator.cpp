/*
 * Runs the aim and throw of a fighter's normal attack as a small state machine.
 * InitializeIndicator reads the distances and cooldown and starts an asynchronous marker load;
 * until a marker has arrived, showing and hiding only track the hold in OnlyOnce. While Showing,
 * OnFrame calls UpdateAim, which records the distance and angle for Shot and GetIndicatorAngle.
 * HideIndicator throws through Shot, which enters CDing; once the time has run down, Disappearing
 * leads back to Showing if the stick is held, else to None.
 */
#include "Hotfix/GameLogic/Combat/View/GrenadeAtkIndicator.h"

#include <algorithm>
#include <cmath>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeMarker.h"
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicatorParts.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// Compared with a squared length, so no square root is needed: 1e-10 stands for a stick length of
// 0.00001.
constexpr float kRestStickSquared = 1e-10f;
}  // namespace

// Setting the current state again does nothing, so a repeated CDing does not refill a running
// cooldown.
void GrenadeAtkIndicator::mState(AimState state) {
    if (state == _mState)
        return;
    _mState = state;
    if (state == AimState::CDing)
        curCDTime = maxCDTime;
    else if (state == AimState::None)
        if (eng::Transform* marker = indicatorRootTransform.Get())
            marker->GetObject().SetActive(false);
}

void GrenadeAtkIndicator::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    mShowIndicatorCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    playerTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    const cfg::Ferrowick::Skill* row = system ? system->NormalAtkCfg() : nullptr;
    // Both distances are needed; a missing or shorter row leaves the fields at their previous
    // values.
    if (row != nullptr && row->FloatParamAry.size() >= 2) {
        minDistance = row->FloatParamAry[0];
        maxDistance = row->FloatParamAry[1];
    }
    mState(AimState::None);
    curCDTime = 0.f;
    maxCDTime = ShotIndicatorParts::CooldownOf(row != nullptr ? row->Cd : 0.f);
    if (system)
        LoadIndicator().Forget();
}

eng::Task<> GrenadeAtkIndicator::LoadIndicator() {
    // Taken before the wait, because the component can be destroyed while the marker loads;
    // members are written only if it still lives.
    const eng::Ref<GrenadeAtkIndicator> self(this);
    eng::GameObject* marker =
        co_await GrenadeMarker::LoadAndAttach(*this, mShowIndicatorCharacterSystem, 1.f);
    if (marker != nullptr && self.Get() != nullptr)
        indicatorRootTransform = eng::Ref<eng::Transform>(&marker->GetTransform());
}

void GrenadeAtkIndicator::InitShotPointTransform() {
    if (isShotPointInited)
        return;
    // Set before the lookup, so the muzzle is searched for once even when none is found;
    // ThrowDirection then starts from the view.
    isShotPointInited = true;
    if (mShowIndicatorCharacterSystem)
        shotPointTransform =
            eng::Ref<eng::Transform>(GrenadeMarker::ShotPoint(*mShowIndicatorCharacterSystem));
}

void GrenadeAtkIndicator::OnFrame() {
    if (_mState == AimState::Disappearing) {
        if (!OnlyOnce) {
            mState(AimState::None);
            return;
        }
        _mState = AimState::Showing;
    }
    // With 0.01 s left and a 0.016 s frame the timer falls to -0.006 and the state becomes
    // Disappearing. The block above acts on that in the next frame, where a held stick resumes
    // aiming at once.
    if (_mState == AimState::CDing) {
        if (curCDTime > 0.f)
            curCDTime -= static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        if (curCDTime <= 0.f)
            _mState = AimState::Disappearing;
    }
    if (_mState == AimState::Showing)
        UpdateAim();
}

void GrenadeAtkIndicator::UpdateAim() {
    const CharacterSystem* fighter = mShowIndicatorCharacterSystem.get();
    eng::Transform* marker = indicatorRootTransform.Get();
    eng::Transform* player = playerTransform.Get();
    if (fighter == nullptr || marker == nullptr || player == nullptr)
        return;
    // Capped at 1 so the marker cannot pass maxDistance. With distances 2 and 8, a half-pushed
    // stick gives 2 + 6 * 0.5 = 5.
    const float m = std::min(glm::length(fighter->MInputData.ShotJoy), 1.f);
    marker->SetLocalPosition({0.f, 0.f, minDistance + (maxDistance - minDistance) * m});
    const glm::vec2 stick = IndicatorAim::LocalShotStick();
    // A resting stick has no direction to normalise, so the marker keeps its last rotation.
    // Otherwise stick x and y map to world x and z: a stick of (1, 0) gives a yaw of 90 degrees.
    if (glm::dot(stick, stick) >= kRestStickSquared) {
        const glm::vec3 forward = glm::normalize(glm::vec3(stick.x, 0.f, stick.y));
        marker->SetRotation(glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0)));
    }
    // Measured after the move, so Shot passes on the distance of the marker as last drawn.
    shotDistance = glm::distance(player->Position(), marker->Position());
    shotAngle = IndicatorAim::OfStick(IndicatorAim::LocalShotStickOrForward(*fighter)).shotAngle;
}

void GrenadeAtkIndicator::ShowIndicator() {
    InitShotPointTransform();
    eng::Transform* marker = indicatorRootTransform.Get();
    if (marker == nullptr) {
        // Without a marker there is nowhere to throw: the release only ends the hold.
        if (!warnedNoMarker_)
            eng::LogWarning("[Combat] GrenadeAtkIndicator: no marker, the throw is skipped");
        warnedNoMarker_ = true;
        OnlyOnce = true;
        return;
    }
    marker->GetObject().SetActive(true);
    if (aimRoot.Get() == nullptr)
        aimRoot = eng::Ref<eng::GameObject>(&marker->GetObject());
    aimRoot.Get()->SetActive(true);
    // CDing is left alone: the marker appears but does not follow the stick until the cooldown
    // ends, when OnlyOnce lets OnFrame switch to Showing.
    if (_mState == AimState::Disappearing || _mState == AimState::None)
        _mState = AimState::Showing;
    OnlyOnce = true;
}

void GrenadeAtkIndicator::HideIndicator() {
    // Without a preceding ShowIndicator there is no hold to end, so a second release cannot throw
    // again.
    if (!OnlyOnce)
        return;
    if (indicatorRootTransform.Get() != nullptr && _mState != AimState::CDing &&
        mShowIndicatorCharacterSystem) {
        if (!mShowIndicatorCharacterSystem->IsDead())
            Shot();
        // Asked again after Shot, so a fighter found dead at this point ends in None with the
        // marker hidden, not in CDing.
        if (mShowIndicatorCharacterSystem->IsDead())
            mState(AimState::None);
    }
    OnlyOnce = false;
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(false);
}

// HideIndicator has already checked the fighter and the marker, which are dereferenced here
// without a test.
void GrenadeAtkIndicator::Shot() {
    CharacterSystem& fighter = *mShowIndicatorCharacterSystem;
    PlayerView* view = fighter.MPlayerView();
    const cfg::Ferrowick::Skill* row = fighter.NormalAtkCfg();
    // Must come before view and row are used; a false answer returns without starting the
    // cooldown.
    if (!IndicatorAim::HasShotRows(fighter, "GrenadeAtkIndicator"))
        return;
    view->HoldonRotation(_HoldonTime);
    IndicatorAim::PlayShotSound(fighter, 1.f);
    const glm::vec3 direction = GrenadeMarker::ThrowDirection(fighter, shotPointTransform.Get(),
                                                              *indicatorRootTransform.Get());
    const float paintRadius = ProfileServices::RandomRange(row->PaintMin, row->PaintMax);
    if (BulletManager::isInstanceAlive())
        BulletManager::Instance().SpawnBullet(view, direction, paintRadius, shotDistance,
                                              fighter.NormalAtkTrajectory(),
                                              IndicatorAim::NormalAttackDamage(fighter));
    IndicatorAim::PlayShotSound(fighter, 0.5f);
    if (eng::Animator* animator = view->MAnimator())
        if (animator->LayerCount() > 1 && animator->GetLayerWeight(1) == 0.f)
            animator->SetLayerWeight(1, 1.f);
    // Cleared only after the bullet has received it; UpdateAim fills it again at the next aim.
    shotDistance = 0.f;
    mState(AimState::CDing);
}

void GrenadeAtkIndicator::ResetIndicator() {
    if (eng::Transform* marker = indicatorRootTransform.Get())
        marker->GetObject().SetActive(false);
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(false);
    OnlyOnce = false;
    // This returns early when the state is already None, which is why the marker is hidden
    // directly above.
    mState(AimState::None);
    curCDTime = 0.f;
}

}  // namespace Marrowfen::Quillory
