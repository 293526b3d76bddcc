#include "Hotfix/GameLogic/Combat/BulletManager.h"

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

}  // namespace Marrowfen::Quillory
