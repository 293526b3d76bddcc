/*
 * Applies an aim state to the circle and aim images, and to the cooldown counter that the caller
 * passes by reference. Null images and roots are skipped, so a template may leave them out.
 */
#include "Hotfix/GameLogic/Combat/View/ShotIndicatorParts.h"

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Marrowfen::Quillory::ShotIndicatorParts {

namespace {
constexpr float kDefaultCooldown = 2.f;
constexpr float kCoolingAlpha = 0.5f;
}  // namespace

void ShowObject(eng::Component* component, bool show) {
    if (component != nullptr)
        component->GetObject().SetActive(show);
}

void SetAlpha(eng::ui::Image* image, float alpha) {
    if (image == nullptr)
        return;
    // Only the alpha changes, so a camp colour set earlier is kept.
    eng::Color c = image->GetColor();
    c.a = alpha;
    image->SetColor(c);
}

void ApplyState(AimState state, eng::ui::Image* circle, eng::ui::Image* aim,
                eng::GameObject* aimRoot, float& curCDTime, float maxCDTime) {
    switch (state) {
        case AimState::None:
            ShowObject(circle, false);
            if (aimRoot != nullptr)
                aimRoot->SetActive(false);
            break;
        case AimState::Showing:
            // The circle is filled and scaled back to 1 here, which undoes the zero scale left by
            // Disappearing.
            ShowObject(circle, true);
            if (circle != nullptr) {
                circle->SetFillAmount(1.f);
                // The circle comes back to its size for the next cooldown.
                circle->GetTransform().SetLocalScale(glm::vec3(1.f));
            }
            SetAlpha(aim, 1.f);
            break;
        case AimState::CDing:
            // Entering the cooldown refills the caller's counter. The aim image stays half
            // transparent until Showing restores it.
            curCDTime = maxCDTime;
            SetAlpha(aim, kCoolingAlpha);
            break;
        case AimState::Disappearing:
            ShowObject(circle, false);
            if (circle != nullptr)
                circle->GetTransform().SetLocalScale(glm::vec3(0.f));
            break;
    }
}

float CooldownOf(float rowCd) {
    return rowCd <= 0.f ? kDefaultCooldown : rowCd;
}

}  // namespace Marrowfen::Quillory::ShotIndicatorParts
