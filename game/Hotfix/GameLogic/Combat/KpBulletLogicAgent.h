#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

// The bullet component of pooled bullet templates: parking in the pool's stash and taking out
// at a pose, with its particle systems, trails and colliders. Flight and hits come with combat.
class KpBulletLogicAgent : public eng::Component {
public:
    // Where parked bullets wait.
    static constexpr glm::vec3 PoolStashPosition{100000.f, 100000.f, 100000.f};

    // Template settings.
    float maxLifeTime = 3.f;
    bool IsVariant = false;
    int CheckBuffId = 0;
    eng::Ref<eng::GameObject> NormalRoot;
    eng::Ref<eng::GameObject> VariantRoot;
    int CameraShakeId = 0;

    // The effect id the effect manager runs this bullet under.
    int Guid = 0;
    glm::vec3 logicPosition{0.f};
    glm::vec3 lastLogicPosition{0.f};
    bool IsAlive = false;
    bool hasCollision = false;
    float mCurFlyTime = 0.f;
    float curLifeTime = 0.f;
    bool isLifeDead = false;

    // Takes the bullet out of the stash: visuals stopped and cleared, the pose set, the trigger
    // colliders on (the others off), then trails and particles restarted.
    void ActivateAtWorldPose(const glm::vec3& worldPosition, const glm::quat& worldRotation);
    // Parks the bullet at PoolStashPosition: not alive, timers 0, visuals stopped and cleared,
    // colliders off, display roots hidden. The object itself stays active.
    void ResetToPoolStash();
    // Trigger colliders follow `active`; the others are always off.
    void SetBulletCollidersEnabled(bool active);

    // Every particle system under the root stopped and cleared (inactive ones included), and
    // with `stopTrails` every trail too. Nothing for a null root.
    static void StopBulletVisuals(eng::Transform* root, bool stopTrails);
    // Every trail under the root cleared and emitting, then every particle system cleared and
    // playing. Nothing for a null root.
    static void PlayBulletVisuals(eng::Transform* root);

    // The components gathered on first use (inspection).
    int ParticleSystemCount();
    int TrailCount();
    int ColliderCount();

private:
    void CacheComponents();

    bool cached_ = false;
    std::vector<eng::Ref<eng::ParticleSystem>> _particleSystems;
    std::vector<eng::Ref<eng::Trail>> _trailRenderers;
    std::vector<eng::Ref<eng::Collider>> _colliders;
};

}  // namespace Marrowfen::Quillory
