/*
 * Adds the brawl's own concerns to the shared bot: the closing poison circle, item boxes to shoot
 * open and dropped items to collect. OnFrame runs the shared steps and these extra ones in a fixed
 * order, and since they write the same walk target and aim, the later step wins. A pursuit
 * overrides a dropped item, which overrides a box, which overrides the target chosen from the
 * state. Boxes and items are found by physics queries around the bot and held as references that
 * can become empty when the object goes.
 */
#include "Hotfix/GameLogic/Combat/AI/AIBrawlController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace {

constexpr float kOpenPatrolRadius = 1000.f;
constexpr float kPoisonCheckInterval = 0.1f;
constexpr float kDropItemInterval = 0.1f;
constexpr float kBoxInterval = 0.5f;
constexpr float kBoxPauseAtEdge = 2.f;
constexpr float kScanRadius = 10.f;
constexpr float kScanRay = 1.f;
constexpr float kPickupStop = 0.1f;
constexpr int kShotBoxTries = 20;

constexpr std::uint32_t LayerBit(int layer) {
    return std::uint32_t{1} << layer;
}

}  // namespace

void AIBrawlController::SetAIInfo(const cfg::Ferrowick::AICharacter* aiInfo) {
    AIBaseController::SetAIInfo(aiInfo);
    if (aiInfo == nullptr)
        return;
    mObstacleMask = static_cast<int>(LayerBit(StaticValue::LAYER_MOVEBLOCK));
    // Kept squared because CheckBoxes compares it with a squared distance: a view distance of 12
    // is stored as 144.
    mLostBoxDist = aiInfo->AIViewDistance * aiInfo->AIViewDistance;
}

// Treats a picked item like a missing one, since the reference can still point at an item somebody
// else has taken.
CombatDropItem* AIBrawlController::LiveDropItem() const {
    CombatDropItem* item = mLockedDropItem.Get();
    return item != nullptr && !item->MIsPicked ? item : nullptr;
}

// Runs while the bot is paused too, so its countdowns go on; it is GetInputData that withholds the
// input then.
void AIBrawlController::OnFrame() {
    if (isDiabled)
        return;
    if (mAICharacter == nullptr || Self() == nullptr)
        return;
    const eng::PartScope part(MatchParts::Bots);
    const float dt = FrameDelta();
    curSkillCd -= dt;
    // Comes before the shared steps because it zeroes their countdowns, which lets them react in
    // this same frame.
    CheckPoisonEdge(dt);
    ReevaluateState(dt);

    // Without a circle the bot patrols the open arena.
    glm::vec3 centre(0.f);
    float radius = kOpenPatrolRadius;
    if (PoisonCircle* circle = PoisonCircle::Instance()) {
        centre = circle->MyPosition();
        radius = circle->MCurInnerRadius;
    }
    // A locked box replaces the target just chosen from the state, unless the poison has reached
    // it, in which case the lock is dropped.
    if (UpdateMoveTarget(dt, centre, radius)) {
        if (CombatBox* box = mLockedCombatBox.Get()) {
            if (box->IsInPoisonCircle) {
                mLockedCombatBox = eng::Ref<CombatBox>();
            } else {
                mMoveTarget = getShotBoxPos();
                SetStoppingDistance(1.f);
            }
        }
    }

    bool chose = false;
    // Supplies an aim when a search ran and found no enemy: at the locked box if there is one,
    // otherwise along the walk. When the search has not run, the earlier aim is kept.
    if (!ChooseTarget(dt, chose) && chose) {
        if (CombatBox* box = mLockedCombatBox.Get()) {
            const glm::vec3 to = box->GetTransform().Position() - MyPosition();
            const float length = glm::length(to);
            mShotJoy = length <= 1e-5f ? glm::vec2(0.f) : glm::vec2(to.x, to.z) / length;
        } else {
            AimAlongWalk(true);
        }
    }
    // The order matters: items and boxes are checked after the move target was set, and CheckBoxes
    // puts a live item's position back last, so picking up wins over shooting a box.
    CheckDropItems(dt);
    CheckBoxes(dt);
    UpdatePursuit(dt);
    UpdateSkillAndDive(dt);
}

void AIBrawlController::CheckPoisonEdge(float dt) {
    PoisonCircle* circle = PoisonCircle::Instance();
    if (circle == nullptr)
        return;
    checkInPoisonCircleTime -= dt;
    if (checkInPoisonCircleTime > 0.f)
        return;
    // Horizontal, as the poison hurts by horizontal distance.
    const glm::vec3 c = circle->MyPosition();
    const glm::vec3 me = MyPosition();
    const float distance = std::hypot(me.x - c.x, me.z - c.z);
    // Triggers from 1 unit inside the edge outwards. With an inner radius of 20, a bot 19 units
    // from the centre reacts and one at 18.9 does not.
    if (distance - circle->MCurInnerRadius >= -1.f) {
        // Near the edge the bot lets go of enemy and box and lets its move, target and item checks
        // run at once. Moving on still needs _isAtDestination to agree.
        mMoveCheckDeltaTime = 0.f;
        mLockTargetTime = 0.f;
        mCheckBrawlItemsDeltaTime = 0.f;
        // Holds off the box search for 2 seconds. As this repeats every 0.1 seconds at the edge,
        // the bot does not look for boxes again until 2 seconds after it has got clear.
        mCheckBoxDeltaTime = kBoxPauseAtEdge;
        mLockedCombatBox = eng::Ref<CombatBox>();
        mTargetCharacter.reset();
        mCurState = AICombatState::Patrol;
    }
    checkInPoisonCircleTime = kPoisonCheckInterval;
}

void AIBrawlController::CheckDropItems(float dt) {
    mCheckBrawlItemsDeltaTime -= dt;
    if (!(mCheckBrawlItemsDeltaTime < 0.f))
        return;
    mCheckBrawlItemsDeltaTime = kDropItemInterval;
    // A live item is kept until it is picked or gone, so the bot does not swing between two items
    // at similar distances.
    if (LiveDropItem() != nullptr)
        return;
    // getDropItem writes the reference only on success, so a picked item must be cleared first or
    // it would stay locked.
    mLockedDropItem = eng::Ref<CombatDropItem>();
    getDropItem();
    if (CombatDropItem* item = LiveDropItem()) {
        mMoveTarget = item->GetTransform().Position();
        SetStoppingDistance(kPickupStop);
    }
}

void AIBrawlController::CheckBoxes(float dt) {
    mCheckBoxDeltaTime -= dt;
    if (mCheckBoxDeltaTime < 0.f) {
        mCheckBoxDeltaTime = kBoxInterval;
        // While an item is being fetched, boxes are neither searched for nor aimed at, and a box
        // lock stays as it is.
        if (LiveDropItem() == nullptr) {
            if (mLockedCombatBox.Get() == nullptr) {
                glm::vec3 direction(0.f);
                getCombatBox(direction);
                if (CombatBox* box = mLockedCombatBox.Get()) {
                    mMoveTarget = box->GetTransform().Position();
                    // Stops somewhere within standoff range of the box, to shoot it from a
                    // distance rather than walk up to it.
                    if (mRole != nullptr)
                        SetStoppingDistance(ProfileServices::RandomRange(
                            mRole->AIStandoffMinDistance, mRole->AIStandoffMaxDistance));
                    mShotJoy = {direction.x, direction.z};
                }
            } else {
                CombatBox* box = mLockedCombatBox.Get();
                const glm::vec3 to = box->GetTransform().Position() - MyPosition();
                // Lets go of a box that is in the poison or further away than the view distance.
                // The next box check can then lock another.
                if (box->IsInPoisonCircle || glm::dot(to, to) > mLostBoxDist) {
                    mLockedCombatBox = eng::Ref<CombatBox>();
                } else {
                    const float flat = std::hypot(to.x, to.z);
                    // Refreshes the aim as the bot moves, using the horizontal length so that a
                    // height difference does not shorten it. Directly above or below the box the
                    // aim is zero.
                    mShotJoy = flat > 0.f ? glm::vec2(to.x, to.z) / flat : glm::vec2(0.f);
                }
            }
        }
    }
    // Runs on each frame, not just when the box timer fires, so a move target set earlier in the
    // frame cannot draw the bot away from its item.
    if (CombatDropItem* item = LiveDropItem()) {
        mMoveTarget = item->GetTransform().Position();
        SetStoppingDistance(kPickupStop);
    }
}

// Locks the nearest unpicked item within 10 units that is not blocked close to the bot. Triggers
// are included in this query, unlike the one for boxes.
void AIBrawlController::getDropItem() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    const glm::vec3 me = MyPosition();
    eng::PhysicsWorld& physics = engine->Physics();
    float best = std::numeric_limits<float>::max();
    for (eng::Collider* collider :
         physics.OverlapSphere(me, kScanRadius, LayerBit(StaticValue::LAYER_COMBATDROPITEM),
                               eng::TriggerQuery::Include)) {
        CombatDropItem* item = collider->GetObject().GetComponent<CombatDropItem>();
        if (item == nullptr || item->MIsPicked)
            continue;
        const glm::vec3 v = item->GetTransform().Position() + glm::vec3(0.f, 0.5f, 0.f) - me;
        const float d2 = glm::dot(v, v);
        // Skips anything no nearer than the best so far, and a distance of zero, which would
        // divide by zero when the direction is made.
        if (!(d2 < best) || d2 <= 0.f)
            continue;
        // The ray is 1 unit long, so it detects an obstruction right beside the bot. The item
        // layer is masked out so that items do not block one another.
        if (!physics.Raycast(me, v / std::sqrt(d2), kScanRay,
                             ~LayerBit(StaticValue::LAYER_COMBATDROPITEM),
                             eng::TriggerQuery::Ignore)) {
            mLockedDropItem = eng::Ref<CombatDropItem>(item);
            // Updated only after a clear ray, so a blocked near item does not rule out a clear one
            // further off.
            best = d2;
        }
    }
}

// Works like getDropItem but also hands back the unit direction to the chosen box, for the first
// aim. The direction stays zero when no box is found.
void AIBrawlController::getCombatBox(glm::vec3& direction) {
    direction = glm::vec3(0.f);
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    const glm::vec3 me = MyPosition();
    eng::PhysicsWorld& physics = engine->Physics();
    float best = std::numeric_limits<float>::max();
    for (eng::Collider* collider : physics.OverlapSphere(
             me, kScanRadius, LayerBit(StaticValue::LAYER_COMBATBOX), eng::TriggerQuery::Ignore)) {
        CombatBox* box = collider->GetObject().GetComponent<CombatBox>();
        if (box == nullptr || box->IsInPoisonCircle)
            continue;
        const glm::vec3 v = box->GetTransform().Position() + glm::vec3(0.f, 0.5f, 0.f) - me;
        const float d2 = glm::dot(v, v);
        if (!(d2 < best) || d2 <= 0.f)
            continue;
        const glm::vec3 unit = v / std::sqrt(d2);
        if (!physics.Raycast(me, unit, kScanRay, ~LayerBit(StaticValue::LAYER_COMBATBOX),
                             eng::TriggerQuery::Ignore)) {
            mLockedCombatBox = eng::Ref<CombatBox>(box);
            direction = unit;
            best = d2;
        }
    }
}

glm::vec3 AIBrawlController::getShotBoxPos() {
    CombatBox* box = mLockedCombatBox.Get();
    // The box's own position is the answer when no try succeeds, and the origin when there is no
    // box.
    glm::vec3 result = box != nullptr ? box->GetTransform().Position() : glm::vec3(0.f);
    eng::Engine* engine = eng::Engine::Current();
    if (mTransform.Get() == nullptr || mRole == nullptr || engine == nullptr)
        return result;
    const glm::vec3 me = MyPosition();
    const float max = mRole->AIStandoffMaxDistance;
    // Keeps the range in order when a role's minimum exceeds its maximum: 9 and 6 become 6 and 6.
    const float min = std::min(mRole->AIStandoffMinDistance, max);
    for (int i = 0; i < kShotBoxTries; ++i) {
        const float r = ProfileServices::RandomRange(min, max);
        const float angle = glm::radians(ProfileServices::RandomRange(0.f, 360.f));
        const glm::vec3 p = me + glm::vec3(std::cos(angle) * r, 0.f, std::sin(angle) * r);
        const float distance = glm::distance(p, me);
        // A point almost on top of the bot gives the ray no usable direction.
        if (distance < 0.1f)
            continue;
        // Rejects a point with a move-blocking collider between it and the bot. Only that layer is
        // tested, so fighters and boxes in between do not count.
        if (engine->Physics().Raycast(me, p - me, distance,
                                      static_cast<std::uint32_t>(mObstacleMask),
                                      eng::TriggerQuery::Ignore))
            continue;
        if (const eng::NavSampleHit hit = engine->Navigation().SamplePosition(p, 1.f); hit.hit)
            return hit.position;
    }
    return result;
}

}  // namespace Marrowfen::Quillory
