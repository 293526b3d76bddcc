#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/View/AimState.h"
#include "Hotfix/GameLogic/Combat/View/IIndicator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tasks/task.h"

namespace eng {
class LineRenderer;
}

namespace Marrowfen::Quillory {

// The grenade skill's aim: while the skill stick is held a ground marker slides from the
// fighter as far as the stick is pushed; on release its position becomes the fighter's skill
// target point unless cooling down.
class GrenadeSkillIndicator : public eng::Component, public IIndicator {
public:
    // Not read.
    float parabolaHeight = 1.5f;
    // Points of the trajectory line.
    int samplePoints = 8;
    float _HoldonTime = 0.3f;
    // Scale of the marker.
    float IndecatorScale = 1.5f;
    eng::Ref<eng::Transform> playerTransform;
    eng::Ref<eng::Transform> shotPointTransform;
    eng::Ref<eng::Transform> indicatorRootTransform;
    float shotAngle = 0.f;
    float maxDistance = 0.f;
    float minDistance = 0.f;
    float maxCDTime = 2.f;
    float curCDTime = 0.f;
    AimState _mState = AimState::None;
    eng::Ref<eng::LineRenderer> lineRenderer;
    // The marker's world position: the skill target.
    glm::vec3 endPoint{0.f};
    std::shared_ptr<CharacterSystem> mShowIndicatorCharacterSystem;
    bool isShotPointInited = false;
    bool OnlyOnce = false;
    eng::Ref<eng::GameObject> aimRoot;

    AimState mState() const { return _mState; }
    void mState(AimState state);

    void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) override;
    void ShowIndicator() override;
    void HideIndicator() override;
    float GetIndicatorAngle() override { return shotAngle; }
    void ResetIndicator();
    eng::Task<> LoadIndicator();
    void InitShotPointTransform();

    void OnWake() override;
    void OnFrame() override;

private:
    void UpdateAim();
    void Shot();
    void DisableLine();
    bool warnedNoMarker_ = false;
};

}  // namespace Marrowfen::Quillory
