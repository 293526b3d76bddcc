/*
 * Turns stick vectors and a fighter's facing into aim directions, and reads the role and attack
 * rows that a shot needs. The stick comes from the local player or, at rest, from a fighter's
 * forward direction; OfStick turns such a vector into angles. The functions keep no state between
 * calls, and a missing singleton, view or row ends in a zero value, a false or no sound.
 */
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include <glm/gtc/constants.hpp>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory::IndicatorAim {

namespace {
constexpr float kMinLength = 1e-5f;
// The square of a length of 1e-5, so the rest test needs no square root.
constexpr float kRestStickSquared = 1e-10f;
constexpr std::int64_t kTenThousandths = 10000;
}  // namespace

// For a stick of (-1, 1), d is 135 and e is 45, which makes the bearing 315. A zero stick gives d
// = 0 and so a bearing of 90, the same as a push to the right; a caller has to sort it out
// beforehand.
Bearing OfStick(glm::vec2 stick) {
    const float d = glm::degrees(std::atan2(stick.y, stick.x));
    const float e = d - 90.f;
    // 0 - e rather than -e: a bearing of exactly 0 is +0.
    return {e > 0.f ? 360.f - e : 0.f - e, e};
}

glm::vec2 LocalShotStick() {
    if (!CombatLogicSingleton::isInstanceAlive())
        return glm::vec2(0.f);
    const std::shared_ptr<CharacterSystem>& local = CombatLogicSingleton::Instance().LocalPlayer;
    return local ? local->MInputData.ShotJoy : glm::vec2(0.f);
}

glm::vec2 ForwardAsStick(const CharacterSystem& fighter) {
    PlayerView* view = fighter.MPlayerView();
    if (view == nullptr)
        return glm::vec2(0.f);
    const glm::vec3 f = view->GetTransform().Forward();
    // Normalised again after y is dropped, so a tilted view still gives length 1. A view facing
    // straight up or down gives zero.
    const glm::vec2 flat(f.x, f.z);
    const float length = glm::length(flat);
    return length <= kMinLength ? glm::vec2(0.f) : flat / length;
}

glm::vec2 LocalShotStickOrForward(const CharacterSystem& fighter) {
    const glm::vec2 stick = LocalShotStick();
    if (glm::dot(stick, stick) < kRestStickSquared)
        return ForwardAsStick(fighter);
    return stick;
}

glm::vec3 NormalisedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return length <= kMinLength ? glm::vec3(0.f) : v / length;
}

void PlayShotSound(const CharacterSystem& fighter, float localRate) {
    const cfg::Ferrowick::Role* role = fighter.RoleCfg();
    PlayerView* view = fighter.MPlayerView();
    if (role == nullptr || view == nullptr || GameAudioMgr::Instance == nullptr)
        return;
    const glm::vec3 at = view->GetTransform().Position();
    if (fighter.IsLocalPlayer)
        GameAudioMgr::Instance->PlayCombatAudio(role->ShotSfx, at, 1, localRate);
    else
        GameAudioMgr::Instance->PlayCombatAudio(role->ShotSfx, at, 0,
                                                StaticValue::RobotAudioVolume);
}

bool HasShotRows(const CharacterSystem& fighter, const char* indicator) {
    // The role is tested first because the second message reads its NormalAtkId.
    const cfg::Ferrowick::Role* role = fighter.RoleCfg();
    if (role == nullptr) {
        eng::LogError(
            fmt::format("[Combat] {}: fighter {} has no role row", indicator, fighter.MId));
        return false;
    }
    if (fighter.NormalAtkCfg() == nullptr) {
        eng::LogError(fmt::format("[Combat] {}: fighter {} has no normal-attack row {}", indicator,
                                  fighter.MId, role->NormalAtkId));
        return false;
    }
    // A missing view answers false without a log line.
    return fighter.MPlayerView() != nullptr;
}

int NormalAttackDamage(const CharacterSystem& fighter) {
    const cfg::Ferrowick::Skill* row = fighter.NormalAtkCfg();
    if (row == nullptr)
        return 0;
    // Widened before multiplying, since 50000 * 50000 is 2.5e9 and does not fit a 32-bit int. A
    // multiplier of 12500 with an attack of 33 gives 412500, so the damage is 41.
    const std::int64_t product =
        static_cast<std::int64_t>(row->Damagemultipler) * fighter.MAttribute.Atk;
    return static_cast<int>(product / kTenThousandths);
}

}  // namespace Marrowfen::Quillory::IndicatorAim
