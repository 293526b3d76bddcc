#pragma once

#include <cstdint>
#include <utility>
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
class KpBulletLogicAgent;

// The spawn parameters of one bullet request.
struct BulletCallbackParams {
    eng::Ref<PlayerView> View;
    glm::vec3 BulletFwd{0.f};
    float PaintRadius = 0.f;
    float ShotDistance = 0.f;
    const cfg::Ferrowick::Trajectory* Trajectory = nullptr;
    int Dmg = 0;
    eng::Ref<eng::Transform> SpawnPoint;
};

// Owner of a match's bullets: asks the effect manager for one pooled bullet per muzzle point
// of a shot, activates each as it arrives, steps the live ones once per fixed step in arrival
// order and hands finished ones back to the pool. Lives from its first access until the match
// controller destroys its object when the match is released.
class BulletManager : public SingletonComponent<BulletManager> {
public:
    static constexpr std::size_t kBulletCapacity = 128;
    static constexpr std::size_t kNewBulletCapacity = 64;
    static constexpr std::size_t kRemoveCapacity = 64;
    static constexpr std::size_t kSpawnPointCapacity = 8;

    BulletManager();

    // The parent of live bullets, the object "BulletRoot" of the match scene; none before
    // Initialize.
    eng::Transform* BulletRootTransform() const { return _bulletRoot.Get(); }
    bool IsInitialized() const { return _isInitialized; }

    // While a match is built: makes "BulletRoot" when there is none, empties the registry and
    // listens for the end of a splash match.
    void Initialize();
    // Stops taking bullets and listening; the match controller then destroys the object.
    void Release();

    // One shot of a fighter: direction (zero keeps the muzzle's), paint radius and shot
    // distance in metres, the trajectory row and the damage; a bullet per muzzle point of the
    // trajectory's bullet effect. Nothing while not initialised.
    void SpawnBullet(PlayerView* playerView, glm::vec3 bulletFwd, float paintRadius,
                     float shotDistance, const cfg::Ferrowick::Trajectory* trajectory, int dmg);
    // One bullet at one muzzle point (null: the effect manager's default placement).
    void SpawnBulletAtPoint(PlayerView* playerView, glm::vec3 bulletFwd, float paintRadius,
                            float shotDistance, const cfg::Ferrowick::Trajectory* trajectory,
                            int dmg, eng::Transform* spawnPoint);
    // One fixed step of the live bullets. Nothing while not initialised.
    void UpdateLogicFrame();
    // The end of a splash match: every bullet parked; the entries stay.
    void OnPrepareSettlement();

    // Inspection: the first kRequestHistory bullet requests since Initialize, and the fixed
    // steps taken.
    static constexpr std::size_t kRequestHistory = 128;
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
    int LiveCount() const { return static_cast<int>(_bullets.size()); }
    int NewCount() const { return static_cast<int>(_newBullets.size()); }
    int PendingRequests() const;
    // Bullets asked for, bullets activated, since Initialize.
    int Requested() const { return requested_; }
    // Hits of this match's bullets by what they met, counted by the bullets.
    enum class HitKind { Floor = 0, Fighter = 1, Block = 2, Box = 3 };
    void CountHit(HitKind kind) { ++hits_[static_cast<int>(kind)]; }
    int Hits(HitKind kind) const { return hits_[static_cast<int>(kind)]; }
    int Spawned() const { return spawned_; }

    void OnDestroyed() override;

private:
    using Entry = std::pair<int, eng::Ref<KpBulletLogicAgent>>;
    struct Record {
        BulletCallbackParams params;
        std::uint32_t serial = 0;
        bool used = false;
    };

    // The completion of the request in slot `slot`; a stale serial or a missing manager parks
    // the bullet and recycles its id.
    static void OnBulletArrived(eng::Ref<BulletManager> owner, std::int32_t slot,
                                std::uint32_t serial, KpBulletLogicAgent* bullet);
    void OnBulletSpawned(KpBulletLogicAgent* bullet, const BulletCallbackParams& params);
    std::int32_t TakeRecord();
    void FreeRecord(std::int32_t slot);
    void StopListening();
    static void ParkAndRecycle(KpBulletLogicAgent* bullet);

    eng::Ref<eng::Transform> _bulletRoot;
    bool _isInitialized = false;
    bool listening_ = false;
    // Effect id → bullet, in arrival order.
    std::vector<Entry> _bullets;
    std::vector<Entry> _newBullets;
    std::vector<int> _toRemoveQueue;
    std::vector<eng::Transform*> _spawnPointScratch;
    // Request records and the free slots among them.
    std::vector<Record> records_;
    std::vector<std::int32_t> freeRecords_;
    std::uint32_t nextSerial_ = 1;
    std::vector<SpawnRequest> spawnRequests_;
    int logicFrames_ = 0;
    int requested_ = 0;
    int hits_[4] = {0, 0, 0, 0};
    int spawned_ = 0;
};

}  // namespace Marrowfen::Quillory
