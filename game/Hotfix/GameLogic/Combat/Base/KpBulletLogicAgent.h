#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "engine/physics/collider.h"

namespace cfg::Ferrowick {
class Trajectory;
}

namespace Marrowfen::Quillory {

// The bullet component of pooled bullet templates. One shot: activated at the muzzle's pose,
// flown on the fixed step along its trajectory with one ray per step over the step's path, hit
// by the first paint surface, enemy fighter, move block or box (by ray or trigger contact),
// then parked by the bullet manager. Between fixed steps the presented bullet eases toward
// its logic position on the frame clock.
class KpBulletLogicAgent : public eng::Component {
public:
    // Where parked bullets wait.
    static constexpr glm::vec3 PoolStashPosition{100000.f, 100000.f, 100000.f};
    // Beyond 5 m the presentation jumps to the logic position.
    static constexpr float VisualSnapDistanceSqr = 25.f;

    // Template settings.
    float maxLifeTime = 3.f;
    bool IsVariant = false;
    int CheckBuffId = 0;
    eng::Ref<eng::GameObject> NormalRoot;
    eng::Ref<eng::GameObject> VariantRoot;
    int CameraShakeId = 0;

    // One shot.
    // The effect id the effect manager runs this bullet under.
    int Guid = 0;
    glm::vec3 logicPosition{0.f};
    glm::vec3 lastLogicPosition{0.f};
    const cfg::Ferrowick::Trajectory* trajectory = nullptr;
    glm::vec3 horizontalMoveDirection{0.f};
    float curHorizontalSpeed = 0.f;
    CombatCamp Camp = CombatCamp::None;
    bool IsAlive = false;
    bool hasCollision = false;
    float paintRadius = 0.f;
    // Degrees, the bearing of the flight from +z toward +x.
    float rotationAngle = 0.f;
    int mShoter = 0;
    int _mEnenyLayerMask = 0;
    int mDmg = 0;
    float mMaxFlyTime = 0.f;
    float mCurFlyTime = 0.f;
    float mStartY = 0.f;
    float curLifeTime = 0.f;
    bool isLifeDead = false;

    // Starts one shot from the current pose; a shooter without a fighter leaves the bullet
    // not alive.
    void Active(int shoter, float _paintRadius, float _shotDistance,
                const cfg::Ferrowick::Trajectory* _trajectory, int inDmg);
    // One fixed step of flight and its ray; true once the bullet hit something or its life
    // is used up.
    bool UpdateLogicFrame();
    // The nearest hit on the enemy layers, paint surfaces and boxes along the path.
    void UpdateTrigger(glm::vec3 from, glm::vec3 dir, float distance);
    // The hit rules by the layer of what was met; later calls of the same shot do nothing.
    void OnHit(eng::Collider& other);
    // The paintable ground under the point (a ray from 5 m above, 20 m down): its point and
    // surface id; else (x, 0.15, z) on surface 1 and false.
    bool TryGetPaintableGroundPoint(glm::vec3 referencePoint, glm::vec3& paintPoint,
                                    int& paintId) const;
    void PlayBombEffect(glm::vec3 position, glm::vec3 scale);
    void PlayBlockEffect(glm::vec3 blockPosition, glm::vec3 scale);
    // Shows the trajectory's trap effect and hands the trap this hit's values when it arrives.
    void ShowBombItem(glm::vec3 position);

    // Takes the bullet out of the stash: visuals stopped and cleared, the pose set, the trigger
    // colliders on (the others off), then trails and particles restarted.
    void ActivateAtWorldPose(const glm::vec3& worldPosition, const glm::quat& worldRotation);
    // Parks the bullet at PoolStashPosition: not alive, timers 0, visuals stopped and cleared
    // before and after the move, colliders off, display roots hidden. The object stays active.
    void ResetToPoolStash();
    void Inactive() { ResetToPoolStash(); }
    // Trigger colliders follow `active`; the others are always off.
    void SetBulletCollidersEnabled(bool active);
    void ClearAllTrailRenderers();
    // The colliders as above, then the visuals played or stopped with their trails.
    void SetBulletVisualsActive(bool active);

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

    void OnWake() override;
    // The presentation step of a flying bullet.
    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override { OnHit(other); }

private:
    void CacheComponents();
    void StopVisuals();
    void PlayVisuals();
    // The splash of the trajectory at a point: area paint and damage, the doubled impact
    // effect and, for the local player, the hit sound.
    void Sputtering(glm::vec3 point, int paintId);
    void AfterHit();

    bool cached_ = false;
    std::vector<eng::Ref<eng::ParticleSystem>> _particleSystems;
    std::vector<eng::Ref<eng::Trail>> _trailRenderers;
    std::vector<eng::Ref<eng::Collider>> _colliders;
};

}  // namespace Marrowfen::Quillory
