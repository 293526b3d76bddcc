/*
 * Moves a pooled bullet between its far-off stash and a place in the world, keeping its effects
 * and colliders in step. Child components are gathered once, on first need, and both moves work on
 * those lists. The static helpers instead take any root and search below it on each call, so they
 * need no bullet instance.
 */
#include "Hotfix/GameLogic/Combat/KpBulletLogicAgent.h"

#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void KpBulletLogicAgent::CacheComponents() {
    if (cached_)
        return;
    // The lists are filled once per bullet, inactive children included; a child added later is not
    // picked up. The entries are references, so each use checks that the component still exists.
    cached_ = true;
    for (auto* p : GetObject().GetComponentsInChildren<eng::ParticleSystem>(true))
        _particleSystems.emplace_back(p);
    for (auto* t : GetObject().GetComponentsInChildren<eng::Trail>(true))
        _trailRenderers.emplace_back(t);
    for (auto* c : GetObject().GetComponentsInChildren<eng::Collider>(true))
        _colliders.emplace_back(c);
}

int KpBulletLogicAgent::ParticleSystemCount() {
    CacheComponents();
    return static_cast<int>(_particleSystems.size());
}

int KpBulletLogicAgent::TrailCount() {
    CacheComponents();
    return static_cast<int>(_trailRenderers.size());
}

int KpBulletLogicAgent::ColliderCount() {
    CacheComponents();
    return static_cast<int>(_colliders.size());
}

void KpBulletLogicAgent::SetBulletCollidersEnabled(bool active) {
    CacheComponents();
    // A trigger collider with `active` true ends up on; a solid one gives true && false and stays
    // off.
    for (const auto& ref : _colliders)
        if (eng::Collider* c = ref.Get())
            c->SetEnabled(active && c->IsTrigger());
}

void KpBulletLogicAgent::ActivateAtWorldPose(const glm::vec3& worldPosition,
                                             const glm::quat& worldRotation) {
    CacheComponents();
    for (const auto& ref : _particleSystems)
        if (eng::ParticleSystem* p = ref.Get())
            p->Stop(true);
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get()) {
            // Emission stops before the jump; otherwise the trail would draw a streak from the
            // stash at 100000 to the new pose.
            t->emitting = false;
            t->Clear();
        }
    GetTransform().SetPosition(worldPosition);
    GetTransform().SetRotation(worldRotation);
    logicPosition = worldPosition;
    // Both logic positions start at the same point, so the first step does not measure a path from
    // wherever the bullet was last used.
    lastLogicPosition = worldPosition;
    SetBulletCollidersEnabled(true);
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get()) {
            // Cleared again after the move, and only then emitting, so the first trail point lies
            // at the new pose.
            t->Clear();
            t->emitting = true;
        }
    for (const auto& ref : _particleSystems)
        if (eng::ParticleSystem* p = ref.Get()) {
            p->Clear();
            p->Play();
        }
}

void KpBulletLogicAgent::ResetToPoolStash() {
    CacheComponents();
    // Per-flight state goes back to its defaults here, not on activation. Guid and the logic
    // positions keep their old values; the positions are overwritten by the next
    // ActivateAtWorldPose.
    IsAlive = false;
    hasCollision = false;
    mCurFlyTime = 0.f;
    curLifeTime = 0.f;
    isLifeDead = false;
    for (const auto& ref : _particleSystems)
        if (eng::ParticleSystem* p = ref.Get())
            p->Stop(true);
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get()) {
            t->emitting = false;
            t->Clear();
        }
    SetBulletCollidersEnabled(false);
    GetTransform().SetPosition(PoolStashPosition);
    if (eng::GameObject* normal = NormalRoot.Get())
        normal->SetActive(false);
    if (eng::GameObject* variant = VariantRoot.Get())
        variant->SetActive(false);
}

void KpBulletLogicAgent::StopBulletVisuals(eng::Transform* root, bool stopTrails) {
    if (root == nullptr)
        return;
    const eng::GameObject* object = &root->GetObject();
    eng::StopParticlesUnder(object, true, true);
    if (stopTrails) {
        eng::SetTrailsEmittingUnder(object, false, true);
        eng::ClearTrailsUnder(object, true);
    }
}

void KpBulletLogicAgent::PlayBulletVisuals(eng::Transform* root) {
    if (root == nullptr)
        return;
    const eng::GameObject* object = &root->GetObject();
    // Clearing comes before emitting and playing, so nothing left from an earlier use shows.
    eng::ClearTrailsUnder(object, true);
    eng::SetTrailsEmittingUnder(object, true, true);
    eng::ClearParticlesUnder(object, true);
    eng::PlayParticlesUnder(object, true);
}

}  // namespace Marrowfen::Quillory
