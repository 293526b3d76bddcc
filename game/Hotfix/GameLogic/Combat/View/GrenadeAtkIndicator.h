#pragma once

#include <memory>

#include "Hotfix/GameLogic/Combat/View/AimState.h"
#include "Hotfix/GameLogic/Combat/View/IIndicator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The grenade throw of a normal attack: while the shot stick is held a ground marker slides
// from the fighter as far as the stick is pushed; on release a bullet of the normal-attack
// trajectory is thrown to it unless cooling down.
class GrenadeAtkIndicator : public eng::Component, public IIndicator {
public:
    float _HoldonTime = 0.3f;
    eng::Ref<eng::Transform> playerTransform;
    eng::Ref<eng::Transform> shotPointTransform;
    // The ground marker.
    eng::Ref<eng::Transform> indicatorRootTransform;
    float shotAngle = 0.f;
    float shotDistance = 0.f;
    // Marker distance at full and at no stick deflection.
    float maxDistance = 0.f;
    float minDistance = 0.f;
    float maxCDTime = 2.f;
    float curCDTime = 0.f;
    AimState _mState = AimState::None;
    std::shared_ptr<CharacterSystem> mShowIndicatorCharacterSystem;
    bool isShotPointInited = false;
    bool OnlyOnce = false;
    eng::Ref<eng::GameObject> aimRoot;

    AimState mState() const { return _mState; }
    // On CDing the cooldown restarts; on None the marker hides.
    void mState(AimState state);

    void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) override;
    void ShowIndicator() override;
    void HideIndicator() override;
    float GetIndicatorAngle() override { return shotAngle; }
    // Back to idle without throwing (the fighter died).
    void ResetIndicator();
    eng::Task<> LoadIndicator();
    void InitShotPointTransform();

    void OnFrame() override;

private:
    void UpdateAim();
    void Shot();
    bool warnedNoMarker_ = false;
};

}  // namespace Marrowfen::Quillory
