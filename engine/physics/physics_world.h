#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/physics/collider.h"

class btCollisionWorld;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;

namespace eng {

enum class TriggerQuery { Ignore, Include };

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    int triangleIndex = -1;
    glm::vec2 textureCoord{0.0f};
};

// Bullet's collision world (no dynamics): queries and trigger events per fixed step. The
// engine owns one (Engine::Physics()), which colliders join when they are enabled and whose
// trigger detection the engine runs after every fixed step's callbacks.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Layer pairs that produce trigger events (symmetric; all on by default).
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, std::uint32_t mask = 0xFFFFFFFFu,
                                      TriggerQuery triggers = TriggerQuery::Ignore);
    // Colliders sorted by id; `limit` (> 0) applied after sorting.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         std::uint32_t mask = 0xFFFFFFFFu,
                                         TriggerQuery triggers = TriggerQuery::Ignore,
                                         int limit = 0);
    std::vector<Collider*> OverlapCapsule(const glm::vec3& a, const glm::vec3& b, float radius,
                                          std::uint32_t mask = 0xFFFFFFFFu,
                                          TriggerQuery triggers = TriggerQuery::Ignore,
                                          int limit = 0);

    // Trigger detection and dispatch (the engine hook calls it after each fixed step).
    void StepTriggers();

    int ColliderCount() const { return static_cast<int>(colliders_.size()); }

private:
    friend class Collider;
    void Add(Collider* c);
    // A destroyed collider's pairs end at once (the survivors get their exits now, while it
    // still exists); a disabled one's at the next step.
    void Remove(Collider* c, bool destroying = false);
    void Sync(Collider& c);
    void SyncAll();
    bool Accepts(const Collider& c, std::uint32_t mask, TriggerQuery triggers) const;
    std::vector<Collider*> Overlap(btCollisionShape& shape, const glm::vec3& pos,
                                   std::uint32_t mask, TriggerQuery triggers, int limit);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::map<int, Collider*> colliders_;  // by id: deterministic walks
    std::array<std::uint32_t, 32> matrix_;
    struct Pair {
        Ref<Collider> a, b;
    };
    std::map<std::pair<int, int>, Pair> pairs_;
    // Exits owed to survivors of a disabled collider: (receiver, other).
    std::vector<Pair> pendingExits_;
};

}  // namespace eng
