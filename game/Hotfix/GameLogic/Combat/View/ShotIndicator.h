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

class CombatBox;

// The straight shot of a release-to-fire role: while the shot stick is held it aims along the
// fighter's facing and stops at the first opponent, box or blocker; on release it shoots there
// unless cooling down, and shows the cooldown as a shrinking circle.
class ShotIndicator : public eng::Component, public IIndicator {
public:
    // Layers the aim ray meets: the opponents, the boxes and the move blocks.
    static constexpr int kRayCastMask = 67110144;

    // ----- set on the template -----
    // Local position under the fighter, also the aim ray's start offset from it.
    glm::vec3 _offset{0.f};
    eng::Ref<eng::ui::Image> _ImgCircle;
    eng::Ref<eng::ui::Image> imgAim;
    eng::Ref<eng::ui::RectBox> _AimRootRectTransform;
    eng::Ref<eng::ui::RectBox> _ImgAimRectTransform;
    float _HoldonTime = 0.3f;
    float _GunLength = 1.f;

    // ----- run time -----
    eng::Ref<eng::Transform> playerTransform;
    int hitCharacterId = 0;
    float shotAngle = 0.f;
    float shotDistance = 0.f;
    int rayCastMask = 0;
    glm::vec3 endPosition{0.f};
    float maxDistance = 0.f;
    float maxCDTime = 2.f;
    float curCDTime = 0.f;
    eng::Color CRed{1.f, 0.f, 0.f, 1.f};
    AimState _mState = AimState::None;
    glm::quat initialWorldRotation{1.f, 0.f, 0.f, 0.f};
    std::shared_ptr<CharacterSystem> mShowIndicatorCharacterSystem;
    glm::vec3 AdditionPaintPos{0.f};
    eng::Ref<CombatBox> hitedBox;
    bool OnlyOnce = false;
    eng::Ref<eng::GameObject> aimRoot;

    AimState mState() const { return _mState; }
    // A change shows or hides the circle and sets the aim image's alpha; the same state
    // changes nothing.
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
