#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/View/AimState.h"
#include "Hotfix/GameLogic/Combat/View/IIndicator.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace eng::ui {
class Image;
class RectBox;
}  // namespace eng::ui

namespace Marrowfen::Quillory {

// The cone shot of a release-to-fire role: while the shot stick is held it turns its aim root
// with the stick; on release it lays the stroke ahead of the fighter and deals the cone damage
// unless cooling down.
class ShotFanIndicator : public eng::Component, public IIndicator {
public:
    // ----- set on the template -----
    glm::vec3 _offset{0.f};
    eng::Ref<eng::ui::Image> _ImgCircle;
    eng::Ref<eng::ui::Image> imgAim;
    // Distance in front of the fighter where the stroke starts.
    float _paintOffset = 1.f;
    eng::Ref<eng::ui::RectBox> _AimRootRectTransform;
    float _HoldonTime = 0.3f;

    // ----- run time -----
    eng::Ref<eng::Transform> playerTransform;
    float shotAngle = 0.f;
    float maxCDTime = 2.f;
    float curCDTime = 0.f;
    eng::Color CRed{1.f, 0.f, 0.f, 1.f};
    AimState _mState = AimState::None;
    glm::quat initialWorldRotation{1.f, 0.f, 0.f, 0.f};
    std::shared_ptr<CharacterSystem> mShowIndicatorCharacterSystem;
    bool OnlyOnce = false;
    eng::Ref<eng::GameObject> aimRoot;

    AimState mState() const { return _mState; }
    void mState(AimState state);

    void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) override;
    void ShowIndicator() override;
    void HideIndicator() override;
    float GetIndicatorAngle() override { return shotAngle; }

    void OnWake() override;
    void OnFrame() override;

private:
    void UpdateAim();
    void Shot();
};

}  // namespace Marrowfen::Quillory
