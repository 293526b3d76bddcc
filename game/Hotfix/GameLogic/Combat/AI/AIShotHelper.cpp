/*
 * Fires a bot's normal attack on a timer. InitializeHelper must run first, since it binds the
 * fighter and reads the line length and cooldown. OnFrame then moves the shot state from cooldown
 * to a short random wait to the shot, and ShotOnce picks a bullet or a line by role id. Both kinds
 * of shot take their aim from the fighter's ShotJoy input, so whoever steers the bot sets the
 * direction there.
 */
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"

#include <algorithm>
#include <cmath>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kBulletRole = 1006;
// This role shoots a line like the others and also calls MakeFanDamage after it.
constexpr int kFanRole = 1004;
constexpr std::int64_t kTenThousandths = 10000;

int NormalAttackDamage(const CharacterSystem& fighter) {
    const cfg::Ferrowick::Skill* row = fighter.NormalAtkCfg();
    if (row == nullptr)
        return 0;
    // The multiplier is in ten-thousandths: 12000 with an attack of 300 gives 360. The product is
    // taken in 64 bits before it is divided and cut to an int.
    return static_cast<int>(static_cast<std::int64_t>(row->Damagemultipler) *
                            fighter.MAttribute.Atk / kTenThousandths);
}

}  // namespace

void AIShotHelper::InitializeHelper(const std::shared_ptr<CharacterSystem>& system) {
    // Locked again on each use, so a fighter that is gone simply stops the shooting.
    mCharacterSystem = system;
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    playerTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    rayCastMask = kRayCastMask;
    const auto& config = GameDataMgr::Instance().GameConfig;
    if (config) {
        maxDistance = config->Role03MaxLength;
    } else {
        maxDistance = ::GameConfig{}.Role03MaxLength;
        eng::LogError("AIShotHelper: no tuning asset; the bot's line keeps its default length.");
    }
    mShotState = AIShotState::None;
    curStateTime = 0.f;
    const cfg::Ferrowick::Skill* row = system ? system->NormalAtkCfg() : nullptr;
    // A missing row or a cooldown of zero or less becomes 2 seconds; otherwise only the random
    // wait would separate the shots.
    maxCDTime = row != nullptr && row->Cd > 0.f ? row->Cd : 2.f;
}

void AIShotHelper::OnFrame() {
    const std::shared_ptr<CharacterSystem> fighter = mCharacterSystem.lock();
    if (!fighter || fighter->IsDead())
        return;
    // Returning before the switch freezes the timers, so a paused bot resumes with the time it had
    // left.
    if (CombatLogicSingleton::isInstanceAlive()) {
        const CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        if (match.IsPauseCombat || match.playState == GamePlayStateType::Arena)
            return;
    }
    eng::Engine* engine = eng::Engine::Current();
    const float dt = engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    switch (mShotState) {
        case AIShotState::None:
            // `curStateTime` is still 0 after InitializeHelper, so the cooldown ends on the next
            // frame and the first shot waits only for the random delay.
            mShotState = AIShotState::Cding;
            break;
        case AIShotState::Cding:
            curStateTime -= dt;
            if (curStateTime <= 0.f) {
                mShotState = AIShotState::Waiting;
                // The wait is added to the cooldown: with a cooldown of 2, shots come roughly 2.1
                // to 2.5 seconds apart, plus a few frames for the state changes.
                curStateTime = ProfileServices::RandomRange(0.1f, 0.5f);
            }
            break;
        case AIShotState::Waiting:
            curStateTime -= dt;
            if (curStateTime <= 0.f)
                mShotState = AIShotState::Shoting;
            break;
        case AIShotState::Shoting:
            // State and timer are set before the shot, so a shot that returns early still costs a
            // full cooldown.
            mShotState = AIShotState::Cding;
            curStateTime = maxCDTime;
            ShotOnce();
            break;
    }
}

void AIShotHelper::ShotOnce() {
    const std::shared_ptr<CharacterSystem> fighter = mCharacterSystem.lock();
    if (!fighter || fighter->RoleCfg() == nullptr || fighter->MPlayerView() == nullptr)
        return;
    if (fighter->RoleCfg()->Id == kBulletRole)
        ShotBullet(*fighter);
    else
        ShotLine(*fighter);
}

void AIShotHelper::ShotLine(CharacterSystem& fighter) {
    const cfg::Ferrowick::Role& role = *fighter.RoleCfg();
    const cfg::Ferrowick::Skill* atk = fighter.NormalAtkCfg();
    PlayerView* view = fighter.MPlayerView();
    const glm::vec3 position = view->GetTransform().Position();
    // The length used when nothing is hit. The ray reaches `maxDistance` whatever this value is,
    // so a hit can make the line shorter or longer.
    float length = role.PaintShapeParam1;
    const int damage = NormalAttackDamage(fighter);
    int hitId = 0;
    eng::Engine* engine = eng::Engine::Current();
    if (atk != nullptr && atk->IsRaycast4Damage == 1 && engine != nullptr) {
        const auto hit = engine->Physics().Raycast(
            position + mOffset, view->GetTransform().Forward(), maxDistance,
            static_cast<std::uint32_t>(rayCastMask), eng::TriggerQuery::Ignore);
        if (hit) {
            eng::GameObject& object = hit->collider->GetObject();
            // A fighter of the bot's own camp stops the line without being hurt.
            if (PlayerView* target = object.GetComponent<PlayerView>()) {
                const auto& other = target->MCharacterSystem();
                if (other && other->MCamp != fighter.MCamp)
                    hitId = other->MId;
            }
            // A box takes its damage directly, while a fighter is only noted in `hitId` and handed
            // to the match below. `hitId` stays 0 when no enemy fighter was hit.
            if (CombatBox* box = object.GetComponent<CombatBox>())
                box->OnDamage(damage);
            length = glm::distance(position, hit->point);
        }
    }
    const glm::vec2 aim = fighter.MInputData.ShotJoy;
    // Turns the stick into degrees clockwise from straight up: (0, 1) gives 0, (1, 0) gives 90,
    // and (-1, 0) has `a` = 90 and gives 270.
    const float a = glm::degrees(std::atan2(aim.y, aim.x)) - 90.f;
    const float rotation = a > 0.f ? 360.f - a : -a;
    EffectManager::Instance().ShowPlayerEffectAsync(role.ShotEft, view, 1.f).Forget();
    if (CombatLogicSingleton::isInstanceAlive()) {
        CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        match.SetOtherRoleAtkParams(fighter.MId, fighter.MCamp, position, rotation, length, hitId,
                                    damage);
        if (role.Id == kFanRole)
            match.MakeFanDamage(fighter.MId, atk);
    }
    ++shotCount_;
}

void AIShotHelper::ShotBullet(CharacterSystem& fighter) {
    const cfg::Ferrowick::Role& role = *fighter.RoleCfg();
    const cfg::Ferrowick::Skill* atk = fighter.NormalAtkCfg();
    // The two distances are the ends of the bullet's range and are indexed below without another
    // check. The error is logged once per helper, because this is reached again after each
    // cooldown.
    if (atk == nullptr || atk->FloatParamAry.size() < 2) {
        if (!warnedShortRow_) {
            warnedShortRow_ = true;
            eng::LogError("AIShotHelper: the normal attack of role " + std::to_string(role.Id) +
                          " needs two distances in FloatParamAry; the bot fires nothing.");
        }
        return;
    }
    PlayerView* view = fighter.MPlayerView();
    const glm::vec3 position = view->GetTransform().Position();
    const glm::vec2 aim = fighter.MInputData.ShotJoy;
    glm::vec3 direction(aim.x, 0.f, aim.y);
    const float length = glm::length(direction);
    // A centred stick has no direction, and dividing by its zero length would give NaN, so the
    // direction stays zero.
    direction = length > 1e-5f ? direction / length : glm::vec3(0.f);
    // A full stick gives 0.2 to 0.9 of the way between the two distances. With distances 2 and 8,
    // a stick length of 0.8 and a draw of 0.5, `t` is 0.4 and the bullet flies 2 + 6 * 0.4 = 4.4.
    const float t =
        std::clamp(ProfileServices::RandomRange(0.2f, 0.9f) * glm::length(aim), 0.f, 1.f);
    const float near = atk->FloatParamAry[0];
    const float distance = near + (atk->FloatParamAry[1] - near) * t;
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio(role.ShotSfx, position, 0, 0.3f);
    const float paintRadius = ProfileServices::RandomRange(atk->PaintMin, atk->PaintMax);
    BulletManager::Instance().SpawnBullet(view, direction, paintRadius, distance,
                                          fighter.NormalAtkTrajectory(),
                                          NormalAttackDamage(fighter));
    // Layer 1 is switched on only from a weight of exactly 0, so a weight already set elsewhere is
    // kept; the count check keeps the index valid.
    if (eng::Animator* animator = view->MAnimator())
        if (animator->LayerCount() > 1 && animator->GetLayerWeight(1) == 0.f)
            animator->SetLayerWeight(1, 1.f);
    ++shotCount_;
}

}  // namespace Marrowfen::Quillory
