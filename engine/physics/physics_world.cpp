/*
 * Keeps a Bullet collision world in step with the engine's colliders, answers ray, overlap and
 * sweep queries against it, and turns overlaps with triggers into enter, stay and exit calls. Each
 * collider's pose and shape are copied into Bullet lazily: the public queries and StepTriggers
 * call SyncAll first, while Sweep and Penetrations leave that to their caller. Bullet reports
 * candidates to small callback structs, which filter them and collect results by collider id so
 * that the order is repeatable. StepTriggers compares the pairs touching now with those stored in
 * pairs_, which Remove also edits when a collider leaves.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace eng {

namespace {
btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Relies on the user pointer that Add sets. The temporary probe objects used by the queries have
// none, so they give null here.
Collider* ColliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

enum class TriggerCall { Enter, Stay, Exit };

// Every live, enabled component of the receiver's object hears of the other collider.
void Deliver(Collider& receiver, Collider& other, TriggerCall call) {
    GameObject& obj = receiver.GetObject();
    const Ref<Collider> otherRef(other);
    // The count is read again on each round because a callback may change the component list while
    // it is walked.
    for (int k = 0; k < obj.ComponentCount(); ++k) {
        Component* comp = obj.ComponentAt(k);
        if (!comp || !comp->IsActiveAndEnabled() || comp->IsPendingDestroy())
            continue;
        // Looked up again for each component: an earlier callback may have destroyed the other
        // collider, and then the remaining components are not called.
        Collider* o = otherRef.Get();
        if (!o)
            return;
        switch (call) {
            case TriggerCall::Enter:
                comp->OnTriggerEnter(*o);
                break;
            case TriggerCall::Stay:
                comp->OnTriggerStay(*o);
                break;
            case TriggerCall::Exit:
                comp->OnTriggerExit(*o);
                break;
        }
    }
}
}  // namespace

// The collision world keeps raw pointers to the other three objects, so they are built first. The
// member order in the class matters too: world_ is declared last of the four and is therefore
// destroyed first.
PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    world_ =
        std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get());
    // One word per layer with one bit per partner; all bits set means that every pair collides.
    matrix_.fill(0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // The colliders own their Bullet objects and may outlive this world, so each object is taken
    // out and each back pointer cleared before the Bullet world goes.
    for (auto& [id, c] : colliders_) {
        if (c->object_)
            world_->removeCollisionObject(c->object_.get());
        c->world_ = nullptr;
    }
    colliders_.clear();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Layers outside 0..31 are ignored without an error; they would index past the matrix or shift
    // too far.
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return;
    if (collide) {
        // Both rows are written to keep the matrix symmetric: for layers 2 and 5, bit 5 of row 2
        // and bit 2 of row 5.
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    // A layer outside 0..31 collides with nothing, which also keeps it out of trigger pairs and
    // sweeps.
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return false;
    return (matrix_[a] >> b) & 1u;
}

void PhysicsWorld::Add(Collider* c) {
    // A collider belongs to one world at a time; adding it again, here or to another world, does
    // nothing.
    if (c->world_)
        return;
    c->world_ = this;
    c->object_ = std::make_unique<btCollisionObject>();
    c->object_->setUserPointer(c);
    // Forces the Sync below to build the shape even if the transform equals the one last synced.
    c->shapeDirty_ = true;
    colliders_[c->Id()] = c;
    Sync(*c);
}

void PhysicsWorld::Remove(Collider* c, bool destroying) {
    if (c->world_ != this)
        return;
    // Ends the collider's pairs while its id and Bullet object are still valid. Only the other
    // side is told; the collider being removed gets no exit call of its own.
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.first != c->Id() && it->first.second != c->Id()) {
            ++it;
            continue;
        }
        // Keys hold the lower id first and Pair::a matches it, so the side that is not this
        // collider is the survivor.
        Ref<Collider> other = it->first.first == c->Id() ? it->second.b : it->second.a;
        it = pairs_.erase(it);
        if (destroying) {
            if (Collider* o = other.Get())
                Deliver(*o, *c, TriggerCall::Exit);
        } else {
            // Stored as (receiver, other), to be delivered by the next StepTriggers. The pair is
            // already out of pairs_, so that step cannot find this exit by comparison.
            pendingExits_.push_back({other, Ref<Collider>(c)});
        }
    }
    // A collider without a shape never entered the broadphase. One that did must leave before
    // reset() frees the object, as Bullet holds only a raw pointer to it.
    if (c->object_ && c->object_->getBroadphaseHandle())
        world_->removeCollisionObject(c->object_.get());
    c->object_.reset();
    colliders_.erase(c->Id());
    c->world_ = nullptr;
}

void PhysicsWorld::Sync(Collider& c) {
    const Transform& t = c.GetTransform();
    const glm::mat4 m = t.LocalToWorldMatrix();
    // Exact comparison is intended: any change of the matrix counts as a move, and a collider at
    // rest costs no Bullet work.
    if (!c.shapeDirty_ && m == c.syncedMatrix_)
        return;
    const glm::vec3 scale = t.LossyScale();
    const bool inWorld = c.object_->getBroadphaseHandle() != nullptr;
    // Scale is built into the shape rather than the pose, so a new scale needs a new shape, while
    // a plain move or turn keeps the old one.
    if (c.shapeDirty_ || scale != c.syncedScale_) {
        // The object leaves the world before its shape changes. This clears its broadphase handle,
        // which is what sends it to addCollisionObject at the end.
        if (inWorld)
            world_->removeCollisionObject(c.object_.get());
        // Detached first because the assignment below frees the old shape.
        c.object_->setCollisionShape(nullptr);
        c.shape_ = c.MakeShape(scale);
        c.syncedScale_ = scale;
        c.shapeDirty_ = false;
        // Without a shape the collider stays registered but out of the broadphase, so no query
        // finds it. Building is tried again only when the scale changes or the shape is marked
        // dirty.
        if (!c.shape_)
            return;
        c.object_->setCollisionShape(c.shape_.get());
    }
    const glm::quat q = t.Rotation();
    btTransform tr;
    tr.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    // The local centre is scaled, then rotated, then moved. With position (10, 0, 0), scale 2, no
    // rotation and centre (0, 1, 0) the Bullet object sits at (10, 2, 0).
    tr.setOrigin(Bt(t.Position() + q * (c.LocalCenter() * scale)));
    c.object_->setWorldTransform(tr);
    c.syncedMatrix_ = m;
    if (!c.shape_)
        return;
    // An object already in the world needs its bounds refreshed, or the broadphase would go on
    // testing the old place.
    if (c.object_->getBroadphaseHandle())
        world_->updateSingleAabb(c.object_.get());
    else
        world_->addCollisionObject(c.object_.get());
}

void PhysicsWorld::SyncAll() {
    for (auto& [id, c] : colliders_)
        Sync(*c);
}

bool PhysicsWorld::Accepts(const Collider& c, std::uint32_t mask, TriggerQuery triggers) const {
    if (c.world_ != this || (c.IsTrigger() && triggers == TriggerQuery::Ignore))
        return false;
    const int layer = c.Layer();
    // The range test comes before the shift, since shifting by 32 or more is undefined. Layer 3
    // passes when the mask contains 0x8.
    return layer >= 0 && layer < 32 && ((1u << layer) & mask) != 0;
}

namespace {

// Hits nearer than this to a ray's origin are not reported. [Unit: m]
constexpr float kNearOriginSkip = 1e-4f;

// Collects the nearest accepted hit of one ray. It never lowers m_closestHitFraction, so Bullet
// keeps reporting farther hits and the choice is made here.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    std::function<bool(const Collider&)> accept;
    glm::vec3 origin;
    // Length of the ray given to Bullet, which Raycast makes longer than the caller's maximum.
    // Fractions must be multiplied by this one: 0.5 of 10.011 m is 5.0055 m.
    float length = 0;
    bool found = false;
    RaycastHit best;
    // Replaces Bullet's own group and mask filter. Colliders refused here are dropped before their
    // shape is tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return c && accept(*c) && !(c->IsConvex() && c->Contains(origin));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = ColliderOf(r.m_collisionObject);
        if (!c)
            return m_closestHitFraction;
        const float d = r.m_hitFraction * length;
        // A ray starting on a surface (a fighter's feet on the floor, the bottom of its own
        // capsule) would stop there at once; such hits are skipped and the ray goes on.
        if (d < kNearOriginSkip)
            return m_closestHitFraction;
        if (!found || d < best.distance || (d == best.distance && c->Id() < best.collider->Id())) {
            found = true;
            best.collider = c;
            best.distance = d;
            btVector3 n = r.m_hitNormalLocal;
            // A normal in the object's own space is only rotated to world space; the translation
            // does not apply to directions.
            if (!normalInWorld)
                n = r.m_collisionObject->getWorldTransform().getBasis() * n;
            best.normal = Glm(n.normalized());
            best.triangleIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        }
        // Keep every hit coming: ties at equal distance go to the lower id.
        return m_closestHitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    std::function<bool(const Collider&)> accept;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return c && accept(*c);
    }
    // Called once per contact point, so a collider may be pushed several times; users of the list
    // must remove duplicates. Exact touching, at distance 0, counts as an overlap.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0)
            return 0;
        const btCollisionObject* o =
            w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
        if (Collider* c = ColliderOf(o))
            found.push_back(c);
        return 0;
    }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t mask,
                                                TriggerQuery triggers) {
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(len))
        return std::nullopt;
    SyncAll();
    const glm::vec3 dir = direction / len;
    // A little past the end so a hit at exactly the max distance is seen.
    const float reach = std::isfinite(maxDistance) ? maxDistance * 1.001f + 1e-3f : 1e6f;
    RayCallback cb;
    cb.world = this;
    // Held by reference: a ray (one per flying bullet and step) allocates nothing.
    const auto accepts = [this, mask, triggers](const Collider& c) {
        return Accepts(c, mask, triggers);
    };
    cb.accept = std::ref(accepts);
    cb.origin = origin;
    cb.length = reach;
    const glm::vec3 to = origin + dir * reach;
    world_->rayTest(Bt(origin), Bt(to), cb);
    // Cuts off what lies in the extra reach. For a maximum of 10 m the ray runs to 10.011 m, and a
    // hit at 10.005 m is dropped here. An infinite maximum drops nothing.
    if (!cb.found || cb.best.distance > maxDistance * (1.0f + 1e-6f))
        return std::nullopt;
    RaycastHit hit = cb.best;
    hit.point = origin + dir * hit.distance;
    // Only mesh colliders have texture coordinates; for others the field keeps its zero default.
    if (auto* mesh = dynamic_cast<MeshCollider*>(hit.collider))
        hit.textureCoord = mesh->UvAt(hit.triangleIndex, hit.point);
    return hit;
}

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionShape& shape, const glm::vec3& pos,
                                             std::uint32_t mask, TriggerQuery triggers, int limit) {
    SyncAll();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    btTransform tr;
    tr.setIdentity();
    tr.setOrigin(Bt(pos));
    probe.setWorldTransform(tr);
    OverlapCallback cb;
    cb.self = &probe;
    cb.accept = [&](const Collider& c) { return Accepts(c, mask, triggers); };
    world_->contactTest(&probe, cb);
    auto& out = cb.found;
    // Sorting by id puts repeated pointers side by side, which std::unique needs. The limit comes
    // last, so it keeps the lowest ids and not the nearest colliders.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Id() < b->Id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (limit > 0 && static_cast<int>(out.size()) > limit)
        out.resize(static_cast<std::size_t>(limit));
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   std::uint32_t mask, TriggerQuery triggers,
                                                   int limit) {
    // A radius of 0 is allowed, while negative and NaN radii give an empty result.
    if (!(radius >= 0.0f))
        return {};
    btSphereShape s(radius);
    return Overlap(s, center, mask, triggers, limit);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const glm::vec3& a, const glm::vec3& b,
                                                    float radius, std::uint32_t mask,
                                                    TriggerQuery triggers, int limit) {
    if (!(radius >= 0.0f))
        return {};
    const glm::vec3 d = b - a;
    const float h = glm::length(d);
    // Too short a segment has no usable direction to divide out, so the capsule is treated as a
    // sphere at a.
    if (h < 1e-6f)
        return OverlapSphere(a, radius, mask, triggers, limit);
    // A Y capsule turned onto the segment.
    btCapsuleShape cap(radius, h);
    const glm::vec3 y = d / h;
    const glm::quat q = glm::quat(glm::vec3(0, 1, 0), y);
    SyncAll();
    btCollisionObject probe;
    probe.setCollisionShape(&cap);
    btTransform tr;
    tr.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    // Bullet centres a capsule on its origin and takes the height between cap centres. For a (0,
    // 0, 0) and b (0, 2, 0) the height is 2 and the centre (0, 1, 0).
    tr.setOrigin(Bt((a + b) * 0.5f));
    probe.setWorldTransform(tr);
    OverlapCallback cb;
    cb.self = &probe;
    cb.accept = [&](const Collider& c) { return Accepts(c, mask, triggers); };
    world_->contactTest(&probe, cb);
    auto& out = cb.found;
    std::sort(out.begin(), out.end(), [](auto* l, auto* r) { return l->Id() < r->Id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (limit > 0 && static_cast<int>(out.size()) > limit)
        out.resize(static_cast<std::size_t>(limit));
    return out;
}

namespace {

// A capsule between two cap centres as a Bullet shape and pose.
struct CapsuleProbe {
    btCapsuleShape shape;
    btTransform pose;
    CapsuleProbe(const glm::vec3& a, const glm::vec3& b, float radius)
        : shape(radius, glm::length(b - a)) {
        const glm::vec3 d = b - a;
        const float h = glm::length(d);
        // Upright unless the segment says otherwise.
        const glm::quat q =
            h > 1e-6f ? glm::quat(glm::vec3(0, 1, 0), d / h) : glm::quat(1, 0, 0, 0);
        pose.setIdentity();
        pose.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
        pose.setOrigin(Bt((a + b) * 0.5f));
    }
};

// Keeps the nearest surface that opposes the motion. Unlike the ray callback it lowers
// m_closestHitFraction on each kept hit, so Bullet can skip what lies farther.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    std::function<bool(const Collider&)> accept;
    glm::vec3 dir{0.0f};
    float length = 0.0f;
    bool found = false;
    SweepHit best;
    float bestFraction = 1.0f;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return c && accept(*c);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        Collider* c = ColliderOf(r.m_hitCollisionObject);
        if (!c)
            return m_closestHitFraction;
        btVector3 n = r.m_hitNormalLocal;
        if (!normalInWorld)
            n = r.m_hitCollisionObject->getWorldTransform().getBasis() * n;
        // A normal of almost no length cannot be normalized and says nothing about the surface's
        // direction.
        if (n.length2() < 1e-12f)
            return m_closestHitFraction;
        const glm::vec3 normal = Glm(n.normalized());
        // Touching or leaving a surface never stops the motion.
        if (glm::dot(normal, dir) >= -1e-4f)
            return m_closestHitFraction;
        const float f = r.m_hitFraction;
        if (!found || f < bestFraction || (f == bestFraction && c->Id() < best.collider->Id())) {
            found = true;
            bestFraction = f;
            best.collider = c;
            best.normal = normal;
            best.point = Glm(r.m_hitPointLocal);
            best.distance = f * length;
            m_closestHitFraction = f;
        }
        return m_closestHitFraction;
    }
};

// Reduces many contact points to the deepest one for each collider. The map is ordered by id,
// which gives Penetrations its sorted result.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    std::function<bool(const Collider&)> accept;
    const btCollisionObject* self = nullptr;
    std::map<int, Penetration> deepest;  // by collider id
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return c && accept(*c);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const float depth = -cp.getDistance();
        // Bullet's distance is negative when shapes overlap. Mere touching has depth 0 and is left
        // out, unlike in OverlapCallback.
        if (!(depth > 0.0f))
            return 0;
        // Bullet may pass the probe as either object, so the normal is flipped when the probe is
        // B. It then points from the solid toward the probe in both cases.
        const bool selfIsA = w0->getCollisionObject() == self;
        Collider* c = ColliderOf(selfIsA ? w1->getCollisionObject() : w0->getCollisionObject());
        if (!c)
            return 0;
        // The normal on B points toward A.
        const glm::vec3 n = Glm(cp.m_normalWorldOnB) * (selfIsA ? 1.0f : -1.0f);
        auto [it, added] = deepest.try_emplace(c->Id(), Penetration{c, n, depth});
        // With contacts of 0.02 and then 0.05 on one collider, the second replaces the first along
        // with its normal.
        if (!added && depth > it->second.depth)
            it->second = Penetration{c, n, depth};
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::MeetsSolid(const Collider& c, int layer, const Collider* self) const {
    // A null self excludes nothing, because no collider has a null address.
    return c.world_ == this && &c != self && !c.IsTrigger() && c.IsActiveAndEnabled() &&
           LayersCollide(layer, c.Layer());
}

std::optional<SweepHit> PhysicsWorld::SweepCapsule(const glm::vec3& a, const glm::vec3& b,
                                                   float radius, const glm::vec3& motion, int layer,
                                                   const Collider* self) {
    SyncAll();
    return Sweep(a, b, radius, motion, layer, self);
}

std::vector<Penetration> PhysicsWorld::CapsulePenetrations(const glm::vec3& a, const glm::vec3& b,
                                                           float radius, int layer,
                                                           const Collider* self) {
    SyncAll();
    return Penetrations(a, b, radius, layer, self);
}

// Does not sync: the caller must have run SyncAll since the last transform change, or the sweep
// meets colliders at their old places.
std::optional<SweepHit> PhysicsWorld::Sweep(const glm::vec3& a, const glm::vec3& b, float radius,
                                            const glm::vec3& motion, int layer,
                                            const Collider* self) {
    const float length = glm::length(motion);
    // Motion of 0.1 micrometre or less counts as none; this also guards the division by length
    // below.
    if (!(radius > 0.0f) || !(length > 1e-7f) || !std::isfinite(length))
        return std::nullopt;
    CapsuleProbe probe(a, b, radius);
    // Start and end share one rotation, so the capsule slides without turning.
    btTransform to = probe.pose;
    to.setOrigin(probe.pose.getOrigin() + Bt(motion));
    SweepCallback cb;
    cb.accept = [&](const Collider& c) { return MeetsSolid(c, layer, self); };
    cb.dir = motion / length;
    cb.length = length;
    world_->convexSweepTest(&probe.shape, probe.pose, to, cb);
    if (!cb.found)
        return std::nullopt;
    return cb.best;
}

// Like Sweep, this reads the poses of the last sync.
std::vector<Penetration> PhysicsWorld::Penetrations(const glm::vec3& a, const glm::vec3& b,
                                                    float radius, int layer, const Collider* self) {
    if (!(radius > 0.0f))
        return {};
    CapsuleProbe probe(a, b, radius);
    btCollisionObject object;
    object.setCollisionShape(&probe.shape);
    object.setWorldTransform(probe.pose);
    PenetrationCallback cb;
    cb.self = &object;
    cb.accept = [&](const Collider& c) { return MeetsSolid(c, layer, self); };
    world_->contactTest(&object, cb);
    std::vector<Penetration> out;
    for (auto& [id, p] : cb.deepest)
        out.push_back(p);
    return out;
}

// Finds the current pairs, sorts them into exits, enters and stays against the previous step, and
// only then runs callbacks. No collider list is being walked when user code starts to add or
// remove colliders.
void PhysicsWorld::StepTriggers() {
    SyncAll();
    std::map<std::pair<int, int>, Pair> now;
    for (auto& [id, c] : colliders_) {
        // Only triggers start a test, so a pair has at least one trigger in it; two solids never
        // produce events.
        if (!c->IsTrigger() || !c->object_->getBroadphaseHandle())
            continue;
        Collider* self = c;
        OverlapCallback cb;
        cb.self = c->object_.get();
        cb.accept = [&](const Collider& o) {
            return o.world_ == this && &o != self && LayersCollide(self->Layer(), o.Layer());
        };
        world_->contactTest(c->object_.get(), cb);
        for (Collider* o : cb.found) {
            Collider* lo = c->Id() < o->Id() ? c : o;
            Collider* hi = lo == c ? o : c;
            // The lower id goes first, so two triggers that find each other share one key. emplace
            // ignores the second find, as it does repeated contact points.
            now.emplace(std::make_pair(lo->Id(), hi->Id()),
                        Pair{Ref<Collider>(lo), Ref<Collider>(hi)});
        }
    }
    // Taken before any callback runs: a collider disabled by a callback below queues its exits for
    // the next step.
    std::vector<Pair> exits = std::move(pendingExits_);
    pendingExits_.clear();
    std::vector<Pair> enters, stays;
    for (auto& [key, p] : pairs_) {
        if (!now.count(key)) {
            exits.push_back({p.a, p.b});
            exits.push_back({p.b, p.a});
        }
    }
    // With old pairs (1,2) and (1,3) and new pairs (1,3) and (2,3), the pair (1,2) exits, (2,3)
    // enters and (1,3) stays. Each pair is listed twice, once per receiver.
    for (auto& [key, p] : now) {
        auto& list = pairs_.count(key) ? stays : enters;
        list.push_back({p.a, p.b});
        list.push_back({p.b, p.a});
    }
    // Stored before the callbacks, so a Remove made from one of them edits the new pairs and not a
    // set about to be replaced.
    pairs_ = std::move(now);
    auto run = [](const std::vector<Pair>& list, TriggerCall call) {
        for (const auto& p : list) {
            Collider* recv = p.a.Get();
            Collider* other = p.b.Get();
            // The refs are read at delivery time, since an earlier callback in this step may have
            // destroyed either side.
            if (recv && other && !recv->IsPendingDestroy())
                Deliver(*recv, *other, call);
        }
    };
    run(exits, TriggerCall::Exit);
    run(enters, TriggerCall::Enter);
    run(stays, TriggerCall::Stay);
}

}  // namespace eng
