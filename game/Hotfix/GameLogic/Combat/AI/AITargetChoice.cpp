/*
 * Helpers behind a bot's choices: which enemy to lock and where to aim, which area counts as safe,
 * and a random heading. GetShotEnemy walks the match's fighter registry by id and turns its aim
 * with TurnClockwise; the other two functions stand alone. No state is kept between calls, and the
 * random numbers come from ProfileServices and Utils, so adding or moving a draw changes what a
 * scripted source yields afterwards.
 */
#include "Hotfix/GameLogic/Combat/AI/AITargetChoice.h"

#include <cmath>
#include <limits>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// With even draws about 79 in 100 land inside the circle (pi / 4), so real play hardly comes near
// this cap.
constexpr int kMaxCircleDraws = 100;
}  // namespace

namespace AITargetChoice {

// Turns +z toward +x: (0, 0, 1) by 90 degrees becomes (1, 0, 0). The height component passes
// through unchanged.
glm::vec3 TurnClockwise(glm::vec3 d, float degrees) {
    const float t = glm::radians(degrees);
    const float c = std::cos(t);
    const float s = std::sin(t);
    return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

std::shared_ptr<CharacterSystem> GetShotEnemy(const CharacterSystem& self, glm::vec3 selfPosition,
                                              const cfg::Ferrowick::AICharacter& row, int highestId,
                                              glm::vec3& aim, bool& warned) {
    aim = glm::vec3(0.f);
    float offset = 0.f;
    if (row.AimAccuracy.size() >= 2) {
        offset = ProfileServices::RandomRange(row.AimAccuracy[0], row.AimAccuracy[1]);
    } else if (!warned) {
        warned = true;
        eng::LogError("AICharacter " + std::to_string(row.Id) +
                      ": AimAccuracy needs two values; the bot aims without an offset.");
    }
    // The start value is also a limit: an enemy 999 or more away is passed over whatever the row's
    // view distance says.
    float nearest = 999.f;
    int lowestHp = 9999;
    // The registry's own entries, copied only for the one returned: a choice runs every half
    // second for every bot, and reference counting was most of its cost.
    const std::shared_ptr<CharacterSystem>* nearestCandidate = nullptr;
    const std::shared_ptr<CharacterSystem>* lowestCandidate = nullptr;
    if (CombatLogicSingleton::isInstanceAlive()) {
        const CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        for (int id = 1; id <= highestId; ++id) {
            const std::shared_ptr<CharacterSystem>* entry = match.mSystems.Find(id);
            const CharacterSystem* other = entry != nullptr ? entry->get() : nullptr;
            PlayerView* view = other != nullptr ? other->MPlayerView() : nullptr;
            if (view == nullptr || other->MCamp == self.MCamp || other->IsDead())
                continue;
            const glm::vec3 p = view->GetTransform().Position();
            const glm::vec3 flat(p.x - selfPosition.x, 0.f, p.z - selfPosition.z);
            const float d = std::sqrt(flat.x * flat.x + flat.z * flat.z);
            // Written as a negation so that a NaN distance is skipped too.
            if (!(d < nearest))
                continue;
            nearest = d;
            if (d < row.AIViewDistance) {
                // The aim is rewritten for each nearer enemy in view, so it ends on the nearest
                // one, even if the low-hp candidate is returned. An enemy on the same spot gives a
                // zero aim instead of a division by zero.
                aim = TurnClockwise(d <= 1e-5f ? glm::vec3(0.f) : flat / d, offset);
                if (other->CurHp() < lowestHp) {
                    lowestHp = other->CurHp();
                    lowestCandidate = entry;
                }
                nearestCandidate = entry;
            }
        }
    }
    // Drawn even when nobody was found; the result is then null and `aim` is still zero.
    const std::shared_ptr<CharacterSystem>* chosen =
        Utils::IsInRate(row.LockMinHpTargetRate) ? lowestCandidate : nearestCandidate;
    return chosen != nullptr ? *chosen : nullptr;
}

}  // namespace AITargetChoice

AISafeArea CurrentSafeArea() {
    AISafeArea area;
    if (PoisonCircle* circle = PoisonCircle::Instance()) {
        area.centre = circle->MyPosition();
        // Squared, so that callers can compare it with squared distances and need no root.
        area.radius2 = circle->MCurInnerRadius * circle->MCurInnerRadius;
        area.hasCircle = true;
    } else {
        // With no circle the largest float stands in, so a plain distance test passes everywhere.
        area.radius2 = std::numeric_limits<float>::max();
    }
    return area;
}

glm::vec2 RandomUnitDirection() {
    float x = 0.f;
    float y = 0.f;
    // A source that never lands inside (a scripted one) must not hang the bot.
    for (int tries = 0; tries < kMaxCircleDraws; ++tries) {
        x = ProfileServices::RandomRange(-1.f, 1.f);
        y = ProfileServices::RandomRange(-1.f, 1.f);
        if (x * x + y * y <= 1.f)
            break;
        // Clears the rejected pair, so running out of tries yields (0, 0) and not a point from a
        // corner of the square.
        x = y = 0.f;
    }
    const float length = std::sqrt(x * x + y * y);
    // For example (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8).
    return length <= 1e-5f ? glm::vec2(0.f) : glm::vec2(x, y) / length;
}

}  // namespace Marrowfen::Quillory
