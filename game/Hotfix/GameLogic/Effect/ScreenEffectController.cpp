/*
 * Chooses one of two particle effects by the local player's role id and stretches its emitter to
 * the screen's aspect ratio. Initialize has to find a local player with a role configuration
 * before ShowEffect has anything to switch.
 */
#include "Hotfix/GameLogic/Effect/ScreenEffectController.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "engine/core/object.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

void ScreenEffectController::Initialize() {
    if (!CombatLogicSingleton::isInstanceAlive())
        return;
    const auto& player = CombatLogicSingleton::Instance().LocalPlayer;
    if (!player || player->roleCfg == nullptr)
        return;
    // Clearing the choice first leaves other roles without an effect, and ShowEffect then does
    // nothing.
    curSuitableEft.Reset();
    const int roleId = player->roleCfg->Id;
    if (roleId == 1003) {
        curSuitableEft = Role1003Eft;
        // Only this role's effect takes the camp color. The other keeps the color it was authored
        // with.
        if (auto* eft = curSuitableEft.Get(); eft != nullptr && GameDataMgr::isInstanceAlive())
            eft->main.startColor = GameDataMgr::Instance().GetLocalPlayerCampColor();
    } else if (roleId == 1002) {
        curSuitableEft = Role1002Eft;
    }
    eng::ParticleSystem* eft = curSuitableEft.Get();
    if (eft == nullptr)
        return;
    const glm::ivec2 screen = eng::ui::ScreenSize();
    if (screen.y <= 0)
        return;
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    // Only the width follows the aspect: 1920 by 1080 is about 1.778, so x is multiplied by about
    // 0.744.
    eft->shape.scale.x *= aspect / kAuthoredAspect;
}

void ScreenEffectController::ShowEffect(bool inIsShow) {
    if (auto* eft = curSuitableEft.Get())
        eft->GetObject().SetActive(inIsShow);
}

}  // namespace Marrowfen::Quillory
