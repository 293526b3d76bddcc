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

// A capsule swept into a solid: the first surface met along the motion.
struct SweepHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    // Out of the surface, toward the swept shape.
    glm::vec3 normal{0.0f};
    // Along the motion, from the start. [Unit: m]
    float distance = 0.0f;
};

// A solid a capsule overlaps: moving it `depth` metres along `normal` separates the two.
struct Penetration {
    Collider* collider = nullptr;
    glm::vec3 normal{0.0f};
    float depth = 0.0f;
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

    // Layer pairs that produce trigger events and that character movers meet (symmetric; all
    // on by default). Rays and overlaps use their own masks.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The nearest hit, ties to the lower collider id. A convex collider that holds the origin
    // is never hit, and a hit nearer than 0.1 mm to the origin is skipped for the next one.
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

    // The solids a body on `layer` meets: colliders in the world that are not triggers, not
    // `self` (may be null) and whose layer the collision matrix pairs with `layer`.
    //
    // Sweeps the capsule between cap centres `a` and `b` (world, metres) of `radius` (m, > 0)
    // along `motion` (m): the nearest hit, ties to the lower collider id. Surfaces the motion does
    // not push into (touched, slid along or left) are not hits.
    std::optional<SweepHit> SweepCapsule(const glm::vec3& a, const glm::vec3& b, float radius,
                                         const glm::vec3& motion, int layer, const Collider* self);
    // The solids the capsule overlaps, sorted by collider id, one (the deepest) per collider.
    std::vector<Penetration> CapsulePenetrations(const glm::vec3& a, const glm::vec3& b,
                                                 float radius, int layer, const Collider* self);

    // Trigger detection and dispatch (the engine hook calls it after each fixed step).
    void StepTriggers();

    int ColliderCount() const { return static_cast<int>(colliders_.size()); }

private:
    friend class Collider;
    // Moves sync once, then query many times.
    friend class CharacterMover;
    std::optional<SweepHit> Sweep(const glm::vec3& a, const glm::vec3& b, float radius,
                                  const glm::vec3& motion, int layer, const Collider* self);
    std::vector<Penetration> Penetrations(const glm::vec3& a, const glm::vec3& b, float radius,
                                          int layer, const Collider* self);
    bool MeetsSolid(const Collider& c, int layer, const Collider* self) const;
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
