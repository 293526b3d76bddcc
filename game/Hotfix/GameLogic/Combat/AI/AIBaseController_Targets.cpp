/*
 * Finds the enemy to aim at, the places to walk to in Standoff and Escape, and whether the bot has
 * arrived. Both position searches try random points inside the safe area, accept one that lies
 * near the navigation mesh, and fall back step by step so that they return some position even when
 * each try fails. The standoff search depends on the target locked earlier, while the escape
 * search looks at all living enemies. Besides returning a point, the searches may change the
 * agent's stopping distance.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AIBaseController.h"
#include "Hotfix/GameLogic/Combat/AI/AITargetChoice.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kHighestSeat = 8;
constexpr int kEscapeSectors = 8;
constexpr int kStandoffTries = 20;
constexpr int kEscapeTries = 10;

eng::NavSampleHit Sample(glm::vec3 point, float maxDistance) {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? engine->Navigation().SamplePosition(point, maxDistance)
                             : eng::NavSampleHit{};
}

}  // namespace

// The aim is zeroed first, so a caller gets no stale direction when there is no fighter or row.
std::shared_ptr<CharacterSystem> AIBaseController::getShotEnemy(glm::vec3& aimDirection) {
    aimDirection = glm::vec3(0.f);
    CharacterSystem* self = Self();
    if (self == nullptr || mAICharacter == nullptr)
        return nullptr;
    return AITargetChoice::GetShotEnemy(*self, MyPosition(), *mAICharacter, kHighestSeat,
                                        aimDirection, mWarnedAimAccuracy);
}

// Without a locked target, its view or a role this returns the world origin, not the bot's own
// position.
glm::vec3 AIBaseController::getStandoffPos() {
    const std::shared_ptr<CharacterSystem> target = mTargetCharacter.lock();
    PlayerView* view = target ? target->MPlayerView() : nullptr;
    if (view == nullptr || mRole == nullptr)
        return glm::vec3(0.f);
    const glm::vec3 t = view->GetTransform().Position();
    const float min = mRole->AIStandoffMinDistance;
    const float max = mRole->AIStandoffMaxDistance;
    const AISafeArea safe = CurrentSafeArea();
    const glm::vec3 c = safe.centre;
    // Picks points on a ring around the target, at a distance between the two standoff limits.
    // With limits 4 and 8 and a draw of 6, a unit direction of (0, 1) gives a point 6 units along
    // +z. The squared distance to the safe centre is compared with a squared radius, so no root is
    // needed.
    for (int i = 0; i < kStandoffTries; ++i) {
        const float r = ProfileServices::RandomRange(min, max);
        const glm::vec2 u = RandomUnitDirection();
        const glm::vec3 p(t.x + u.x * r, t.y, t.z + u.y * r);
        const float d2 =
            (p.x - c.x) * (p.x - c.x) + (t.y - c.y) * (t.y - c.y) + (p.z - c.z) * (p.z - c.z);
        if (d2 < safe.radius2)
            if (const eng::NavSampleHit hit = Sample(p, 1.f); hit.hit)
                return hit.position;
    }
    // When the ring yields nothing, perhaps because the target stands outside the circle, the bot
    // heads for a spot near the circle's centre instead.
    if (safe.hasCircle) {
        // The integer draw excludes its upper end, as the index draw in getEscapePos also relies
        // on, so the distance is 5, 6 or 7.
        const int k = ProfileServices::RandomRange(5, 8);
        const glm::vec2 u = RandomUnitDirection();
        const glm::vec3 p(c.x + u.x * k, t.y, c.z + u.y * k);
        if (const eng::NavSampleHit hit = Sample(p, 1.f); hit.hit)
            return hit.position;
    }
    // Last resort: the near standoff distance along +z from the target. If the mesh is not near it
    // either, the raw point is returned.
    const glm::vec3 p = t + glm::vec3(0.f, 0.f, min);
    if (const eng::NavSampleHit hit = Sample(p, 1.f); hit.hit) {
        SetStoppingDistance(1.f);
        return hit.position;
    }
    return p;
}

// Runs towards the direction with the fewest enemies. Positions are flattened to height 0, so
// sectors and distances are purely horizontal.
glm::vec3 AIBaseController::getEscapePos() {
    CharacterSystem* self = Self();
    if (self == nullptr || self->MPlayerView() == nullptr)
        return glm::vec3(0.f);
    const glm::vec3 me = MyPosition();
    const glm::vec3 o(me.x, 0.f, me.z);
    std::vector<glm::vec3> enemies;
    if (CombatLogicSingleton::isInstanceAlive()) {
        const CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        for (int id = AIConditions::kConditionFirstId; id <= AIConditions::kConditionLastId; ++id) {
            const std::shared_ptr<CharacterSystem> other = match.GetCharacterSystem(id);
            PlayerView* view = other ? other->MPlayerView() : nullptr;
            if (view == nullptr || other->IsDead() || other->MCamp == self->MCamp)
                continue;
            const glm::vec3 p = view->GetTransform().Position();
            enemies.emplace_back(p.x, 0.f, p.z);
        }
    }
    std::array<int, kEscapeSectors> counts{};
    for (const glm::vec3& e : enemies) {
        // The angle is brought into 0 to 360 and cut into 45 degree sectors. An enemy at offset
        // (-1, -1) gives -135, then 225, which is sector 5. The clamp keeps the array index in
        // range.
        const float a = glm::degrees(std::atan2(e.z - o.z, e.x - o.x));
        const int sector =
            std::clamp(static_cast<int>(std::floor(std::fmod(a + 360.f, 360.f) / 45.f)), 0, 7);
        ++counts[static_cast<std::size_t>(sector)];
    }
    // Since the minimum comes from the counts themselves, at least one sector matches and the draw
    // below has something to pick from. With no enemies all eight sectors tie.
    const int fewest = *std::min_element(counts.begin(), counts.end());
    std::vector<int> candidates;
    for (int s = 0; s < kEscapeSectors; ++s)
        if (counts[static_cast<std::size_t>(s)] == fewest)
            candidates.push_back(s);
    const int pick = ProfileServices::RandomRange(0, static_cast<int>(candidates.size()));
    // Aims down the middle of the sector: sector 5 gives 5 * 45 + 22.5 = 247.5 degrees.
    const float theta =
        glm::radians(static_cast<float>(candidates[static_cast<std::size_t>(pick)]) * 45.f + 22.5f);
    const glm::vec3 d(std::cos(theta), 0.f, std::sin(theta));
    const AISafeArea safe = CurrentSafeArea();
    const glm::vec3 c = safe.centre;
    const auto accept = [&](glm::vec3 p, glm::vec3& out) {
        // The tried points have height 0, so the height term is just the centre's own y squared.
        const float d2 = (p.x - c.x) * (p.x - c.x) + c.y * c.y + (p.z - c.z) * (p.z - c.z);
        if (!(d2 < safe.radius2))
            return false;
        const eng::NavSampleHit hit = Sample(p, 2.f);
        if (!hit.hit)
            return false;
        out = hit.position;
        SetStoppingDistance(1.f);
        return true;
    };
    glm::vec3 result(0.f);
    for (int i = 0; i < kEscapeTries; ++i) {
        const float r = ProfileServices::RandomRange(8.f, 15.f);
        if (accept(o + r * d, result))
            return result;
    }
    // If the emptiest direction is blocked or leaves the safe area, try 8 units straight away from
    // the nearest enemy. An enemy on the very same spot gives a zero direction instead of a
    // division by zero.
    if (!enemies.empty()) {
        const glm::vec3* nearest = &enemies.front();
        for (const glm::vec3& e : enemies)
            if (glm::distance(e, o) < glm::distance(*nearest, o))
                nearest = &e;
        const glm::vec3 away = o - *nearest;
        const float length = glm::length(away);
        const glm::vec3 unit = length > 0.f ? away / length : glm::vec3(0.f);
        if (accept(o + 8.f * unit, result))
            return result;
    }
    SetStoppingDistance(1.f);
    // Nothing was accepted, so the bot stays about where it is, at height 0.
    return o;
}

bool AIBaseController::_isAtDestination() const {
    eng::NavAgent* agent = mNavMeshAgent.Get();
    if (agent == nullptr)
        return false;
    // A patrol point inside the poison counts as reached, so that the next move check can replace
    // it instead of walking the bot into the circle's edge.
    if (mMovePointInfo != nullptr && mMovePointInfo->InPoisionCircle)
        return true;
    // While a path is being computed the speed and remaining distance say nothing about the new
    // target, so the bot is taken as still on its way.
    if (agent->PathPending() || !agent->IsOnNavMesh())
        return false;
    // The agent's speed is how fast it moves now: a bot stopped short of its target by a long
    // stopping distance has arrived too.
    return glm::length(agent->Velocity()) <= 0.1f || agent->RemainingDistance() <= 1.f;
}

}  // namespace Marrowfen::Quillory
