/*
 * Flies a pooled bullet on two clocks. Active arms it with the shot's values; UpdateLogicFrame
 * advances logicPosition by fixed steps and casts a ray along each step, while OnFrame eases the
 * visible object after it and counts its lifetime. A ray hit goes to OnHit, which deals damage,
 * paints and plays effects, and UpdateLogicFrame then returns true to report the bullet as
 * finished. The transform must be placed before Active, which reads the start point and heading
 * from it; ResetToPoolStash clears the flight state and parks the object.
 */
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtx/norm.hpp>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Base/CombatMath.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatTrapItem.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

constexpr float kRadToDeg = 57.29578f;
// Seconds over which the shown bullet closes its gap: a frame of 1/60 s covers a third of what is
// left, one of 0.05 s or more covers all of it.
constexpr float kPresentationCatchUp = 0.05f;
// A squared length: gaps under about 0.032 units do not turn the bullet.
constexpr float kTurnMinGapSqr = 0.001f;
constexpr float kHitPaintHeight = 0.15f;
constexpr float kGroundRayLift = 5.f;
constexpr float kGroundRayLength = 20.f;
constexpr std::uint32_t kPaintableMask = 1u << StaticValue::LAYER_PAINTABLE;
// Paint surfaces and boxes, beside the shooter's enemy layers.
constexpr std::uint32_t kRayExtraMask = 1088u;
const std::string kBlockEffect = "block001";

CombatLogicSingleton* Controller() {
    return CombatLogicSingleton::isInstanceAlive() ? &CombatLogicSingleton::Instance() : nullptr;
}

std::shared_ptr<CharacterSystem> Fighter(int playerId) {
    CombatLogicSingleton* controller = Controller();
    return controller != nullptr ? controller->GetCharacterSystem(playerId) : nullptr;
}

void CountHit(BulletManager::HitKind kind) {
    if (BulletManager::isInstanceAlive())
        BulletManager::Instance().CountHit(kind);
}

// Plays at full volume for the local player, and for bots too unless `botsQuieter` is set. A
// missing role, sound name or audio manager means silence.
void PlayHitSound(const CharacterSystem& shooter, glm::vec3 position, bool botsQuieter) {
    const F::Role* role = shooter.RoleCfg();
    if (role == nullptr || role->BulletHitSfx.empty() || GameAudioMgr::Instance == nullptr)
        return;
    if (shooter.IsLocalPlayer || !botsQuieter)
        GameAudioMgr::Instance->PlayCombatAudio(role->BulletHitSfx, position, 1, 1.f);
    else
        GameAudioMgr::Instance->PlayCombatAudio(role->BulletHitSfx, position, 0,
                                                StaticValue::RobotAudioVolume);
}

}  // namespace

// Collects the child components once; children added later are not seen. StopVisuals and
// PlayVisuals do not call it themselves and rely on their callers having done so.
void KpBulletLogicAgent::CacheComponents() {
    if (cached_)
        return;
    cached_ = true;
    for (auto* p : GetObject().GetComponentsInChildren<eng::ParticleSystem>(true))
        _particleSystems.emplace_back(p);
    for (auto* t : GetObject().GetComponentsInChildren<eng::Trail>(true))
        _trailRenderers.emplace_back(t);
    for (auto* c : GetObject().GetComponentsInChildren<eng::Collider>(true))
        _colliders.emplace_back(c);
}

void KpBulletLogicAgent::OnWake() {
    IsAlive = false;
    hasCollision = false;
    CacheComponents();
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
    // Only trigger colliders are ever switched on; a solid one is switched off even when `active`
    // is true.
    for (const auto& ref : _colliders)
        if (eng::Collider* c = ref.Get())
            c->SetEnabled(active && c->IsTrigger());
}

void KpBulletLogicAgent::ClearAllTrailRenderers() {
    CacheComponents();
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get())
            t->Clear();
}

void KpBulletLogicAgent::StopVisuals() {
    for (const auto& ref : _particleSystems)
        if (eng::ParticleSystem* p = ref.Get())
            p->Stop(true);
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get()) {
            t->emitting = false;
            t->Clear();
        }
}

void KpBulletLogicAgent::PlayVisuals() {
    for (const auto& ref : _trailRenderers)
        if (eng::Trail* t = ref.Get()) {
            // Cleared before emitting again, so the new trail does not join up with points of the
            // previous flight.
            t->Clear();
            t->emitting = true;
        }
    for (const auto& ref : _particleSystems)
        if (eng::ParticleSystem* p = ref.Get()) {
            p->Clear();
            p->Play();
        }
}

void KpBulletLogicAgent::SetBulletVisualsActive(bool active) {
    CacheComponents();
    SetBulletCollidersEnabled(active);
    if (active)
        PlayVisuals();
    else
        StopVisuals();
}

void KpBulletLogicAgent::ActivateAtWorldPose(const glm::vec3& worldPosition,
                                             const glm::quat& worldRotation) {
    CacheComponents();
    // Stopped before the move, so that the jump to the muzzle leaves no trail.
    StopVisuals();
    GetTransform().SetPosition(worldPosition);
    GetTransform().SetRotation(worldRotation);
    // Both positions start at the muzzle; a stale last position would make the next ray sweep from
    // wherever the previous shot ended.
    logicPosition = worldPosition;
    lastLogicPosition = worldPosition;
    SetBulletCollidersEnabled(true);
    PlayVisuals();
}

void KpBulletLogicAgent::ResetToPoolStash() {
    CacheComponents();
    // With this off, UpdateLogicFrame, OnFrame and OnHit all return at once, so a parked bullet
    // neither moves nor hits.
    IsAlive = false;
    hasCollision = false;
    isLifeDead = false;
    curLifeTime = 0.f;
    mCurFlyTime = 0.f;
    StopVisuals();
    SetBulletCollidersEnabled(false);
    GetTransform().SetPosition(PoolStashPosition);
    // Trails stopped at the muzzle would otherwise draw a streak to the stash.
    StopVisuals();
    if (eng::GameObject* normal = NormalRoot.Get())
        normal->SetActive(false);
    if (eng::GameObject* variant = VariantRoot.Get())
        variant->SetActive(false);
}

void KpBulletLogicAgent::Active(int shoter, float _paintRadius, float _shotDistance,
                                const F::Trajectory* _trajectory, int inDmg) {
    CacheComponents();
    std::shared_ptr<CharacterSystem> fighter = Fighter(shoter);
    // The bullet is not armed without a known shooter and a trajectory; after a reset it then
    // simply stays idle.
    if (!fighter || _trajectory == nullptr)
        return;
    if (IsVariant) {
        // The look is decided once, at firing: gaining or losing the buff during the flight does
        // not change it.
        if (fighter->HasBuff(CheckBuffId)) {
            if (eng::GameObject* normal = NormalRoot.Get())
                normal->SetActive(false);
            if (eng::GameObject* variant = VariantRoot.Get())
                variant->SetActive(true);
            if (CameraShakeId > 0 && fighter->IsLocalPlayer)
                CombatEventDefine::FireCameraShake::SendEventMessage(CameraShakeId);
        } else {
            if (eng::GameObject* normal = NormalRoot.Get())
                normal->SetActive(true);
            ClearAllTrailRenderers();
            if (eng::GameObject* variant = VariantRoot.Get())
                variant->SetActive(false);
        }
    }
    trajectory = _trajectory;
    mShoter = shoter;
    mDmg = inDmg;
    paintRadius = _paintRadius;
    hasCollision = false;
    logicPosition = GetTransform().Position();
    lastLogicPosition = logicPosition;
    Camp = fighter->MCamp;
    const PlayerView* view = fighter->MPlayerView();
    // Camp and enemy layers are copied for the whole flight. Without a view the mask is 0, and the
    // rays meet only the extra layers added in UpdateTrigger.
    _mEnenyLayerMask = view != nullptr ? view->MEnemyLayerMask() : 0;
    const glm::vec3 forward = GetTransform().Forward();
    // The heading is flattened and keeps unit length, since height comes from a curve. A bullet
    // pointing straight up or down gets a zero heading and does not travel sideways.
    horizontalMoveDirection = CombatMath::NormalisedOrZero(glm::vec3(forward.x, 0.f, forward.z));
    curHorizontalSpeed = std::abs(trajectory->HoriSpeed);
    IsAlive = true;
    curLifeTime = 0.f;
    isLifeDead = false;
    mCurFlyTime = 0.f;
    // Time to cover the shot distance at the starting speed, so 10 units at 20 per second give 0.5
    // s. Acceleration is not counted. It scales the height curve and does not end the flight.
    mMaxFlyTime = _shotDistance / trajectory->HoriSpeed;
    mStartY = logicPosition.y;
    // Converts the heading to degrees clockwise from +z: +z gives 0, +x gives -(-90) = 90, -z
    // gives 180, and -x gives 360 - 90 = 270. The paint calls receive this angle.
    const float a =
        std::atan2(horizontalMoveDirection.z, horizontalMoveDirection.x) * kRadToDeg - 90.f;
    rotationAngle = a > 0.f ? 360.f - a : -a;
    ClearAllTrailRenderers();
    PlayVisuals();
}

// One fixed step: move, test the path just covered, report. True means the bullet has hit
// something or outlived its time; retiring it is left to the caller.
bool KpBulletLogicAgent::UpdateLogicFrame() {
    if (!IsAlive)
        return false;
    const float dt = static_cast<float>(eng::Engine::Current()->Clock().FixedDeltaTime());
    // The speed changes before the move uses it: 20 with an acceleration of -10 and a step of 0.02
    // s becomes 19.8, and the bullet moves 0.396.
    curHorizontalSpeed += dt * trajectory->HoriAcceleration;
    logicPosition.x += horizontalMoveDirection.x * curHorizontalSpeed * dt;
    logicPosition.z += horizontalMoveDirection.z * curHorizontalSpeed * dt;
    mCurFlyTime += dt;
    // Past the planned flight time the curve is held at its end while the bullet keeps moving
    // horizontally.
    const float t = std::min(mCurFlyTime / mMaxFlyTime, 1.f);
    const float curve = GameAssetsMgr::Instance != nullptr
                            ? GameAssetsMgr::Instance->GetBulletCurveValue(
                                  static_cast<int>(trajectory->Direction), t)
                            : 0.f;
    // The curve is a share of the muzzle height: a start at 1.2 with a curve value of 0.5 gives
    // 0.6. Without the assets manager the value is 0.
    logicPosition.y = curve * mStartY;
    const glm::vec3 path = logicPosition - lastLogicPosition;
    const float distance = glm::length(path);
    const glm::vec3 dir =
        distance <= CombatMath::kNormaliseMinLength ? glm::vec3(0.f) : path / distance;
    // The ray covers the whole step from the last position, so a fast bullet cannot skip a thin
    // collider between two steps.
    UpdateTrigger(lastLogicPosition, dir, distance);
    lastLogicPosition = logicPosition;
    return hasCollision || isLifeDead;
}

void KpBulletLogicAgent::UpdateTrigger(glm::vec3 from, glm::vec3 dir, float distance) {
    dir = CombatMath::NormalisedOrZero(dir);
    // A step too short to have a direction casts no ray.
    if (dir == glm::vec3(0.f))
        return;
    // 1088 sets bits 6 and 10 on top of the shooter's enemy layers. Triggers are ignored by the
    // ray, which also keeps it off the bullet's own colliders, as only triggers are enabled there.
    const std::uint32_t mask = static_cast<std::uint32_t>(_mEnenyLayerMask) | kRayExtraMask;
    const std::optional<eng::RaycastHit> hit = eng::Engine::Current()->Physics().Raycast(
        from, dir, distance, mask, eng::TriggerQuery::Ignore);
    if (hit && hit->collider != nullptr)
        OnHit(*hit->collider);
}

void KpBulletLogicAgent::OnHit(eng::Collider& other) {
    // One bullet hits once: the first accepted hit sets hasCollision, and later ones stop here.
    if (hasCollision || !IsAlive)
        return;
    CombatLogicSingleton* controller = Controller();
    if (controller == nullptr)
        return;
    const glm::vec3 p = other.ClosestPointOnBounds(GetTransform().Position());
    // The same spot at a fixed low height, used to paint the floor beneath a fighter or box that
    // was hit higher up.
    const glm::vec3 q(p.x, kHitPaintHeight, p.z);
    eng::GameObject& object = other.GetObject();
    // Each case sets hasCollision only after its own checks pass. A refused target returns early,
    // without AfterHit, and the bullet flies on.
    switch (object.Layer()) {
        case StaticValue::LAYER_PAINTABLE: {
            const Paintable* surface = object.GetComponent<Paintable>();
            if (surface == nullptr)
                return;
            hasCollision = true;
            CountHit(BulletManager::HitKind::Floor);
            controller->OnTriggerPaintable(mShoter, surface->PaintId, p, rotationAngle,
                                           paintRadius);
            Sputtering(q, 1);
            PlayBombEffect(p, glm::vec3(1.f));
            ShowBombItem(p);
            break;
        }
        case StaticValue::LAYER_ENEMYPLAYER:
        case StaticValue::LAYER_MAINPLAYER:
        case StaticValue::LAYER_FRIENDPLAYER: {
            const PlayerView* view = object.GetComponent<PlayerView>();
            const std::shared_ptr<CharacterSystem>& target =
                view != nullptr ? view->MCharacterSystem() : nullptr;
            // Fighters of the shooter's own camp and dead ones do not stop the bullet.
            if (!target || target->MCamp == Camp || target->IsDead())
                return;
            hasCollision = true;
            CountHit(BulletManager::HitKind::Fighter);
            controller->MakeDamage(mShoter, target->MId, mDmg);
            controller->OnTriggerPaintable(mShoter, 1, q, rotationAngle, paintRadius);
            Sputtering(q, 1);
            PlayBombEffect(p, glm::vec3(1.f));
            PlayBlockEffect(p, glm::vec3(1.f));
            ShowBombItem(p);
            break;
        }
        case StaticValue::LAYER_MOVEBLOCK: {
            hasCollision = true;
            CountHit(BulletManager::HitKind::Block);
            glm::vec3 ground(0.f);
            int paintId = 1;
            // A block does not tell which floor lies below, so the floor is searched for under the
            // bullet. The result can be ignored because point and id are filled in either way.
            TryGetPaintableGroundPoint(logicPosition, ground, paintId);
            controller->OnTriggerPaintable(mShoter, paintId, ground, rotationAngle, paintRadius);
            Sputtering(ground, paintId);
            PlayBlockEffect(p, glm::vec3(1.f));
            ShowBombItem(p);
            break;
        }
        case StaticValue::LAYER_COMBATBOX: {
            CombatBox* box = object.GetComponent<CombatBox>();
            if (box == nullptr)
                return;
            hasCollision = true;
            CountHit(BulletManager::HitKind::Box);
            box->OnDamage(mDmg);
            controller->OnTriggerPaintable(mShoter, 1, q, rotationAngle, paintRadius);
            Sputtering(q, 1);
            PlayBlockEffect(p, glm::vec3(1.f));
            ShowBombItem(p);
            break;
        }
        default:
            return;
    }
    AfterHit();
}

void KpBulletLogicAgent::AfterHit() {
    // A shake id of 0 means no shake, and only the local player's own hits shake the camera.
    if (trajectory == nullptr || trajectory->BombShake == 0)
        return;
    std::shared_ptr<CharacterSystem> shooter = Fighter(mShoter);
    if (shooter && shooter->IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(trajectory->BombShake);
}

void KpBulletLogicAgent::Sputtering(glm::vec3 point, int paintId) {
    // The splash runs only for a range above 0; a NaN range is refused as well.
    if (trajectory == nullptr || !(trajectory->SputteringRange > 0.f))
        return;
    if (CombatLogicSingleton* controller = Controller())
        controller->OnSkillBulletTrigger(mShoter, paintId, point, Camp, trajectory->SputteringRange,
                                         mDmg);
    // Drawn at double scale, in addition to the normal-sized effect that floor and fighter hits
    // play themselves.
    PlayBombEffect(point, glm::vec3(2.f));
    std::shared_ptr<CharacterSystem> shooter = Fighter(mShoter);
    // Splash sound is for the local player's shots only; bots are heard through PlayBlockEffect.
    if (shooter && shooter->IsLocalPlayer)
        PlayHitSound(*shooter, point, false);
}

void KpBulletLogicAgent::PlayBombEffect(glm::vec3 position, glm::vec3 scale) {
    if (trajectory == nullptr)
        return;
    EffectManager::Instance()
        .ShowEffectAtPositionAsync(trajectory->BombEftName, Camp, position, scale)
        .Forget();
}

void KpBulletLogicAgent::PlayBlockEffect(glm::vec3 blockPosition, glm::vec3 scale) {
    if (std::shared_ptr<CharacterSystem> shooter = Fighter(mShoter))
        PlayHitSound(*shooter, blockPosition, true);
    EffectManager::Instance()
        .ShowEffectAtPositionAsync(kBlockEffect, Camp, blockPosition, scale)
        .Forget();
}

void KpBulletLogicAgent::ShowBombItem(glm::vec3 position) {
    if (trajectory == nullptr || trajectory->BombItem.empty())
        return;
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    const F::CombatItem* row =
        tables != nullptr ? tables->TbCombatItem().GetOrDefault(trajectory->BombItem) : nullptr;
    // A trajectory without an item, an unknown item or one without an effect name leaves no trap
    // behind.
    if (row == nullptr || row->MainEftName.empty())
        return;
    // The trap may arrive frames later, when this bullet serves another shot: it takes the
    // values of this hit.
    const int shooterId = mShoter;
    const CombatCamp camp = Camp;
    const float range = trajectory->SputteringRange;
    // The callback holds `row` as a bare pointer, so the config tables must stay loaded until the
    // effect has arrived. The shooter is looked up again by id there, since the fighter may be
    // gone by then.
    EffectManager::Instance()
        .ShowEffectAtPositionAsync(
            row->MainEftName, camp, position, glm::vec3(1.f),
            [shooterId, camp, row, range](int effectId, eng::GameObject* go) {
                if (go == nullptr)
                    return;
                CombatTrapItem* trap = go->GetComponent<CombatTrapItem>();
                if (trap != nullptr && Fighter(shooterId))
                    trap->Initialize(effectId, shooterId, camp, row, range);
            })
        .Forget();
}

// Finds the paintable floor under a point. True means a floor was hit; otherwise the point is the
// reference spot at the fixed paint height, with paint id 1.
bool KpBulletLogicAgent::TryGetPaintableGroundPoint(glm::vec3 referencePoint, glm::vec3& paintPoint,
                                                    int& paintId) const {
    paintId = 1;
    // Starting 5 above and reaching 20 down, the ray finds floors up to 15 below the reference
    // point, and also one the point has sunk slightly beneath.
    const glm::vec3 origin = referencePoint + glm::vec3(0.f, kGroundRayLift, 0.f);
    const std::optional<eng::RaycastHit> hit = eng::Engine::Current()->Physics().Raycast(
        origin, glm::vec3(0.f, -1.f, 0.f), kGroundRayLength, kPaintableMask,
        eng::TriggerQuery::Ignore);
    if (hit && hit->collider != nullptr) {
        paintPoint = hit->point;
        // A floor without a Paintable still supplies its point, but the id stays 1.
        if (const Paintable* surface = hit->collider->GetObject().GetComponent<Paintable>())
            paintId = surface->PaintId;
        return true;
    }
    paintPoint = glm::vec3(referencePoint.x, kHitPaintHeight, referencePoint.z);
    return false;
}

// Presentation only, on the frame clock: the shown transform trails logicPosition, which the fixed
// steps alone move during flight.
void KpBulletLogicAgent::OnFrame() {
    if (!IsAlive)
        return;
    const float dt = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    eng::Transform& transform = GetTransform();
    const glm::vec3 shown = transform.Position();
    // Beyond the snap distance the bullet jumps, because easing over a long gap would show it
    // sliding across the scene.
    if (glm::distance2(logicPosition, shown) > VisualSnapDistanceSqr)
        transform.SetPosition(logicPosition);
    else
        transform.SetPosition(shown + (logicPosition - shown) *
                                          std::clamp(dt / kPresentationCatchUp, 0.f, 1.f));
    // Measured after the move, so the bullet faces the part of the path it has yet to catch up.
    // Once it has caught up it keeps its last rotation, as a near-zero gap has no usable
    // direction.
    const glm::vec3 gap = logicPosition - transform.Position();
    if (glm::length2(gap) > kTurnMinGapSqr)
        transform.SetRotation(CombatMath::LookRotation(gap));
    curLifeTime += dt;
    // Only marks the end; the next UpdateLogicFrame reports it to its caller.
    if (curLifeTime >= maxLifeTime)
        isLifeDead = true;
}

// Works on any object tree and needs no agent or cached lists. With `stopTrails` false the trails
// are left as they are, while particles stop in either case.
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
    // Old trail points and particles are cleared before each restarts, so nothing of an earlier
    // use shows; a null root is ignored.
    eng::ClearTrailsUnder(object, true);
    eng::SetTrailsEmittingUnder(object, true, true);
    eng::ClearParticlesUnder(object, true);
    eng::PlayParticlesUnder(object, true);
}

}  // namespace Marrowfen::Quillory
