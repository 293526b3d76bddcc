#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace cfg::Ferrowick {
class Trajectory;
}

namespace Marrowfen::Quillory {

class PlayerView;

// Owner of a match's bullets. It lives from its first access until the match controller
// destroys its object when the match is released. Flying bullets come with shooting; until
// then a shot is only recorded and the fixed step does nothing.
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

    // One shot of a fighter: direction (zero aims from the view), paint radius and shot distance
    // in metres, the trajectory row and the damage. Nothing while not initialised.
    void SpawnBullet(PlayerView* playerView, glm::vec3 bulletFwd, float paintRadius,
                     float shotDistance, const cfg::Ferrowick::Trajectory* trajectory, int dmg);
    // One fixed step of the live bullets. Nothing while not initialised.
    void UpdateLogicFrame();

    // The shots asked for while initialised, in order.
    struct SpawnRequest {
        eng::Ref<PlayerView> playerView;
        glm::vec3 bulletFwd{0.f};
        float paintRadius = 0.f;
        float shotDistance = 0.f;
        const cfg::Ferrowick::Trajectory* trajectory = nullptr;
        int dmg = 0;
    };
    const std::vector<SpawnRequest>& SpawnRequests() const { return spawnRequests_; }
    int LogicFrameCount() const { return logicFrames_; }

private:
    eng::Ref<eng::Transform> _bulletRoot;
    bool _isInitialized = false;
    std::vector<SpawnRequest> spawnRequests_;
    int logicFrames_ = 0;
};

}  // namespace Marrowfen::Quillory
