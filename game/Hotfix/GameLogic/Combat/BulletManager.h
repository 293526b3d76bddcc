#pragma once

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// Owner of a match's bullets. It lives from its first access until the match controller
// destroys its object when the match is released. Spawning and stepping come with combat.
class BulletManager : public SingletonComponent<BulletManager> {
public:
    // The parent of live bullets, the object "BulletRoot" of the match scene; none before
    // Initialize.
    eng::Transform* BulletRootTransform() const { return _bulletRoot.Get(); }
    bool IsInitialized() const { return _isInitialized; }

    // While a match is built: makes "BulletRoot" when there is none and starts taking bullets.
    void Initialize();
    // Stops taking bullets; the match controller then destroys the manager's object.
    void Release();

private:
    eng::Ref<eng::Transform> _bulletRoot;
    bool _isInitialized = false;
};

}  // namespace Marrowfen::Quillory
