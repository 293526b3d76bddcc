/*
 * Gives a bot's grenade its landing point by picking a random distance along the fighter's forward
 * direction and handing that point to the fighter's system.
 */
#include "Hotfix/GameLogic/Combat/Skill/GrenadeSkill.h"

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"

namespace Marrowfen::Quillory {

void GrenadeSkill::Activate() {
    if (!mSystem || mSystem->IsLocalPlayer || mConfig == nullptr ||
        mConfig->FloatParamAry.size() < 2)
        return;
    PlayerView* view = mSystem->MPlayerView();
    if (view == nullptr)
        return;
    const float t = ProfileServices::RandomRange(0.3f, 1.f);
    const float nearest = mConfig->FloatParamAry[0];
    const float farthest = mConfig->FloatParamAry[1];
    // The draw starts at 0.3, so with a range of 2 to 8 throws land between 3.8 and 8 ahead.
    const float distance = nearest + (farthest - nearest) * t;
    const eng::Transform& transform = view->GetTransform();
    mSystem->SetSkillTargetPoint(transform.Position() + transform.Forward() * distance);
}

}  // namespace Marrowfen::Quillory
