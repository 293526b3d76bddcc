/*
 * Polls each frame until the local fighter has a view, then aims the follow camera at it and
 * enters the frame-sync state. The camera's target doubles as the started mark, so no separate
 * flag is kept.
 */
#include "Hotfix/GameLogic/Combat/Arena/ArenaDirector.h"

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

void ArenaDirector::OnWake() {
    if (mVCam.Get() == nullptr)
        eng::LogError("ArenaDirector: no follow camera (mVCam); the fight cannot start");
}

void ArenaDirector::OnFrame() {
    eng::FollowCamera* camera = mVCam.Get();
    // Once the camera follows, the fight has been started.
    if (camera == nullptr || camera->follow.Get() != nullptr ||
        !CombatLogicSingleton::isInstanceAlive())
        return;
    CombatLogicSingleton& controller = CombatLogicSingleton::Instance();
    PlayerView* view = controller.LocalPlayer ? controller.LocalPlayer->MPlayerView() : nullptr;
    // The fighter may exist before its view does; the next frame tries again.
    if (view == nullptr)
        return;
    camera->follow = eng::Ref<eng::Transform>(&view->GetTransform());
    controller.EnterFrameSyncState();
}

}  // namespace Marrowfen::Quillory
