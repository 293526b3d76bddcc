#include "Hotfix/GameLogic/Combat/BulletManager.h"

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

void BulletManager::Initialize() {
    if (!_bulletRoot) {
        eng::GameObject& root = GetWorld().CreateObject("BulletRoot");
        _bulletRoot = eng::Ref<eng::Transform>(&root.GetTransform());
    }
    _isInitialized = true;
}

void BulletManager::Release() {
    _isInitialized = false;
}

void BulletManager::SpawnBullet(PlayerView* playerView, glm::vec3 bulletFwd, float paintRadius,
                                float shotDistance, const cfg::Ferrowick::Trajectory* trajectory,
                                int dmg) {
    if (!_isInitialized)
        return;
    spawnRequests_.push_back(
        {eng::Ref<PlayerView>(playerView), bulletFwd, paintRadius, shotDistance, trajectory, dmg});
}

void BulletManager::UpdateLogicFrame() {
    if (!_isInitialized)
        return;
    ++logicFrames_;
}

}  // namespace Marrowfen::Quillory
