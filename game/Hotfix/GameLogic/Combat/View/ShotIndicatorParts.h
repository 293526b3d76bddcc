#pragma once

#include "Hotfix/GameLogic/Combat/View/AimState.h"
#include "engine/core/ref.h"

namespace eng {
class GameObject;
class Component;
namespace ui {
class Image;
}
}  // namespace eng

namespace Marrowfen::Quillory::ShotIndicatorParts {

// The circle and aim image of the straight and fan indicators.
void ShowObject(eng::Component* component, bool show);
void SetAlpha(eng::ui::Image* image, float alpha);
// The circle's and the aim image's side of a state change.
void ApplyState(AimState state, eng::ui::Image* circle, eng::ui::Image* aim,
                eng::GameObject* aimRoot, float& curCDTime, float maxCDTime);
// The cooldown of a row (`Cd`), 2 s when it is 0 or less.
float CooldownOf(float rowCd);

}  // namespace Marrowfen::Quillory::ShotIndicatorParts
