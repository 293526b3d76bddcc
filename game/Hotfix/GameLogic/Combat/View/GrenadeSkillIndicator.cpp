/*
 * Aims a fighter's skill with a ground marker and, on release, hands the marked world point to the
 * fighter instead of spawning a bullet itself. ShowIndicator begins the hold, OnFrame advances the
 * state and lets UpdateAim refresh endPoint while Showing, and HideIndicator calls Shot, which
 * passes endPoint on and starts the cooldown. The marker loads asynchronously after
 * InitializeIndicator, so a hold can begin and end before it exists; such a release sets no
 * target.
 */
#include "Hotfix/GameLogic/Combat/View/GrenadeSkillIndicator.h"

#include <algorithm>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeMarker.h"
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicatorParts.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/fx/line_renderer.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// Acts only on a change of state: entering CDing fills the timer from maxCDTime, entering None
// hides the marker, and the other states have no side effect.
void GrenadeSkillIndicator::mState(AimState state) {
    if (state == _mState)
        return;
    _mState = state;
    if (state == AimState::CDing)
        curCDTime = maxCDTime;
    else if (state == AimState::None)
        if (eng::Transform* marker = indicatorRootTransform.Get())
            marker->GetObject().SetActive(false);
}

// The line renderer is optional; each later use tests the reference again. World space means its
// points would not move with this object.
void GrenadeSkillIndicator::OnWake() {
    lineRenderer = eng::Ref<eng::LineRenderer>(GetObject().GetComponent<eng::LineRenderer>());
    if (eng::LineRenderer* line = lineRenderer.Get()) {
        line->SetPositionCount(samplePoints);
        line->useWorldSpace = true;
        line->SetEnabled(false);
    }
}

void GrenadeSkillIndicator::DisableLine() {
    if (eng::LineRenderer* line = lineRenderer.Get())
        line->SetEnabled(false);
}

void GrenadeSkillIndicator::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    mShowIndicatorCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    playerTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    const cfg::Ferrowick::Skill* row = system ? system->SkillCfg() : nullptr;
    // The distances come as a pair, minimum first; with fewer than two values the fields keep what
    // they held.
    if (row != nullptr && row->FloatParamAry.size() >= 2) {
        minDistance = row->FloatParamAry[0];
        maxDistance = row->FloatParamAry[1];
    }
    mState(AimState::None);
    curCDTime = 0.f;
    // Set before any shot can enter CDing, because mState copies this value into the timer.
    maxCDTime = ShotIndicatorParts::CooldownOf(row != nullptr ? row->Cd : 0.f);
    if (system)
        LoadIndicator().Forget();
}

eng::Task<> GrenadeSkillIndicator::LoadIndicator() {
    // The wait may outlast this component, so the result is stored only after self proves it is
    // still there.
    const eng::Ref<GrenadeSkillIndicator> self(this);
    eng::GameObject* marker =
        co_await GrenadeMarker::LoadAndAttach(*this, mShowIndicatorCharacterSystem, IndecatorScale);
    if (marker != nullptr && self.Get() != nullptr)
        indicatorRootTransform = eng::Ref<eng::Transform>(&marker->GetTransform());
}

void GrenadeSkillIndicator::InitShotPointTransform() {
    if (isShotPointInited)
        return;
    // Marks the attempt, not its success: a fighter without a muzzle is not looked up again.
    isShotPointInited = true;
    if (mShowIndicatorCharacterSystem)
        shotPointTransform =
            eng::Ref<eng::Transform>(GrenadeMarker::ShotPoint(*mShowIndicatorCharacterSystem));
}

void GrenadeSkillIndicator::OnFrame() {
    // Disappearing lasts until the next frame and decides what follows a cooldown: a held stick
    // goes straight back to aiming in this same call, a released one ends in None.
    if (_mState == AimState::Disappearing) {
        if (!OnlyOnce) {
            mState(AimState::None);
            return;
        }
        _mState = AimState::Showing;
    }
    if (_mState == AimState::CDing) {
        if (curCDTime > 0.f)
            curCDTime -= static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        // Tested even when the timer was already at 0, so a zero cooldown leaves CDing on its
        // first frame.
        if (curCDTime <= 0.f)
            _mState = AimState::Disappearing;
    }
    if (_mState == AimState::Showing)
        UpdateAim();
}

void GrenadeSkillIndicator::UpdateAim() {
    const CharacterSystem* fighter = mShowIndicatorCharacterSystem.get();
    eng::Transform* marker = indicatorRootTransform.Get();
    if (fighter == nullptr || marker == nullptr)
        return;
    const float m = std::min(glm::length(fighter->MInputData.SkillJoy), 1.f);
    // With distances 1 and 7 and a stick length of 0.25 the marker stands at 1 + 6 * 0.25 = 2.5 on
    // the indicator's z axis.
    marker->SetLocalPosition({0.f, 0.f, minDistance + (maxDistance - minDistance) * m});
    // Read after the move; earlier it would still be the previous frame's point.
    endPoint = marker->Position();
    shotAngle = IndicatorAim::OfStick(IndicatorAim::LocalShotStickOrForward(*fighter)).shotAngle;
}

void GrenadeSkillIndicator::ShowIndicator() {
    InitShotPointTransform();
    eng::Transform* marker = indicatorRootTransform.Get();
    DisableLine();
    if (marker == nullptr) {
        if (!warnedNoMarker_)
            eng::LogWarning("[Combat] GrenadeSkillIndicator: no marker, the throw is skipped");
        warnedNoMarker_ = true;
        // The hold is recorded even without a marker, so the matching release passes its first
        // check and clears the flag.
        OnlyOnce = true;
        return;
    }
    marker->GetObject().SetActive(true);
    // When no aimRoot was assigned, the marker object takes its place, and hiding the root then
    // hides the marker.
    if (aimRoot.Get() == nullptr)
        aimRoot = eng::Ref<eng::GameObject>(&marker->GetObject());
    aimRoot.Get()->SetActive(true);
    if (_mState == AimState::Disappearing || _mState == AimState::None)
        _mState = AimState::Showing;
    OnlyOnce = true;
}

void GrenadeSkillIndicator::HideIndicator() {
    if (!OnlyOnce)
        return;
    // A release during the cooldown skips the shot but still ends the hold and hides the root
    // below.
    if (indicatorRootTransform.Get() != nullptr && _mState != AimState::CDing &&
        mShowIndicatorCharacterSystem) {
        if (!mShowIndicatorCharacterSystem->IsDead())
            Shot();
        if (mShowIndicatorCharacterSystem->IsDead())
            mState(AimState::None);
    }
    OnlyOnce = false;
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(false);
    if (eng::LineRenderer* line = lineRenderer.Get()) {
        line->SetEnabled(false);
        line->ResetBounds();
    }
}

void GrenadeSkillIndicator::Shot() {
    CharacterSystem& fighter = *mShowIndicatorCharacterSystem;
    if (PlayerView* view = fighter.MPlayerView())
        view->HoldonRotation(_HoldonTime);
    // endPoint is what UpdateAim stored last, so the target is the marker position of the latest
    // aiming frame.
    fighter.SetSkillTargetPoint(endPoint);
    mState(AimState::CDing);
}

void GrenadeSkillIndicator::ResetIndicator() {
    if (eng::Transform* marker = indicatorRootTransform.Get())
        marker->GetObject().SetActive(false);
    if (eng::GameObject* root = aimRoot.Get())
        root->SetActive(false);
    DisableLine();
    OnlyOnce = false;
    mState(AimState::None);
    // Drops any remaining cooldown, so the next hold can aim at once.
    curCDTime = 0.f;
}

}  // namespace Marrowfen::Quillory
