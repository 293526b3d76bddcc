// Damage and paint: every hit and splash of a match turns into hp changes, box damage and
// paint stamps here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <glm/gtx/norm.hpp>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFanCentreAhead = 1.5f;
// A vector this short has no usable direction; dividing by its length would blow up or give NaN,
// so FanDamageAt turns it into a zero direction instead.
constexpr float kNormaliseMinLength = 0.00001f;
constexpr int kFanCurve = 3;
constexpr int kAdditionPaintRole = 1001;
constexpr int kStrokeBrushes = 4;
constexpr int kSplashBrushes = 16;
constexpr int kBeginnerSpareHp = 50;
// StaticValue holds the layer as an index while the physics queries take a bit mask, hence the
// shift.
constexpr std::uint32_t kMoveBlockMask = 1u << StaticValue::LAYER_MOVEBLOCK;
constexpr std::uint32_t kBoxMask = 1u << StaticValue::LAYER_COMBATBOX;
const std::string kHitEffect = "bomb001";

// Null both when the tables are not loaded and when the id has no row, so a caller needs one check
// for the two cases.
const F::Role* RoleRow(int roleId) {
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    return tables != nullptr ? tables->TbRole().GetOrDefault(roleId) : nullptr;
}

// Without the assets manager the factor is 0. FanDamageAt then reports a hit of 0 damage, which is
// not the same as its empty result for a miss.
float CurveValue(int index, float t) {
    return GameAssetsMgr::Instance != nullptr
               ? GameAssetsMgr::Instance->GetBulletCurveValue(index, t)
               : 0.f;
}

// The effect is started and not waited for, so the damage loops go on in the same frame.
void ShowHitEffect(CombatCamp camp, glm::vec3 position) {
    EffectManager::Instance()
        .ShowEffectAtPositionAsync(kHitEffect, camp, position, glm::vec3(1.f))
        .Forget();
}

std::string Point(glm::vec3 p) {
    return fmt::format("{:.2f},{:.2f},{:.2f}", p.x, p.y, p.z);
}

// A system with no view counts as standing at the world origin, so the distance tests of the
// callers still run on it.
glm::vec3 ViewPosition(const CharacterSystem& system) {
    const PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetTransform().Position() : glm::vec3(0.f);
}

}  // namespace

eng::Color CombatLogicSingleton::GetCampColor(int playerId) const {
    return GameDataMgr::Instance().GetCampColor(playerId);
}

// The common end of the paint paths in these methods. The shape row supplies length and width
// only; the shape index comes separately, because deaths and dives pass 0 instead of the role's
// own index. Without a game config, hardness and strength fall back to 1.
void CombatLogicSingleton::Stamp(int paintId, glm::vec3 point, const F::Role& shape, int shapeIndex,
                                 int brushIndex, float angle, float ratio, float radius,
                                 eng::Color color) {
    const std::shared_ptr<const ::GameConfig>& config = GameDataMgr::Instance().GameConfig;
    PaintParams p;
    p.PaintId = paintId;
    p.Position = point;
    p.ShapeIndex = shapeIndex;
    p.BrushIndex = brushIndex;
    p.RotationAngle = angle;
    p.Ratio = ratio;
    p.Length = shape.PaintShapeParam1;
    p.Width = shape.PaintShapeParam2;
    p.Radius = radius;
    p.Hardness = config ? config->PaintHardness : 1.f;
    p.Strength = config ? config->PaintStrength : 1.f;
    p.PaintColor = color;
    // Counted and shown to the observer before the paint manager is looked for, so both still see
    // the stamp when no manager is alive.
    ++PaintStampCount;
    if (StampObserver)
        StampObserver(p);
    if (PaintManager::isInstanceAlive())
        PaintManager::Instance().UniversalPaint(p);
}

// Takes a positive damage and hands it to ChangeHp as a negative change. An unknown target ends
// the call, while an unknown attacker only skips the AI scaling.
void CombatLogicSingleton::MakeDamage(int atkerId, int targetId, int damage) {
    std::shared_ptr<CharacterSystem> target = GetCharacterSystem(targetId);
    if (!target)
        return;
    // The AI multiplier is in ten-thousandths: damage 200 with a multiplier of 5000 becomes 100,
    // and 10000 leaves it as it was. The product is taken in 64 bits because it can pass the int
    // range before the division, which drops any fraction.
    if (std::shared_ptr<CharacterSystem> atker = GetCharacterSystem(atkerId))
        if (const F::AICharacter* ai = atker->MAICharacter())
            damage =
                static_cast<int>(static_cast<std::int64_t>(damage) * ai->AIDamageMultipy / 10000);
    // The test looks at the hp before the hit. In the guide match a local player at 60 hp still
    // takes a hit of 30 in full, and further hits are dropped while the hp is below 50.
    if (playState == GamePlayStateType::Guide && target->IsLocalPlayer &&
        target->CurHp() < kBeginnerSpareHp)
        return;
    target->ChangeHp(atkerId, -damage);
}

void CombatLogicSingleton::SetOtherRoleAtkParams(int atkerId, CombatCamp camp, glm::vec3 position,
                                                 float angle, float distance, int hitId,
                                                 int damage) {
    // Recorded before any check, so the list also holds calls that end up doing nothing.
    if (RecordDamageCalls)
        DamageCalls.push_back(fmt::format("SetOtherRoleAtkParams({},{},{},{:.2f},{:.2f},{},{})",
                                          atkerId, static_cast<int>(camp), Point(position), angle,
                                          distance, hitId, damage));
    std::shared_ptr<CharacterSystem> atker = GetCharacterSystem(atkerId);
    if (!atker)
        return;
    // A hitId of 0 means the stroke met nobody, and it is still painted. Damage comes before the
    // role check, so a missing role row costs the stroke its paint but not its damage.
    if (hitId != 0)
        MakeDamage(atkerId, hitId, damage);
    const F::Role* role = atker->RoleCfg();
    if (role == nullptr) {
        eng::LogError(
            fmt::format("------SetOtherRoleAtkParams Role of player {} is null------", atkerId));
        return;
    }
    // The stroke is stretched by its travelled distance over the role's stroke length: a distance
    // of 6 with a length of 3 gives a ratio of 2. Its colour follows the camp that was passed in,
    // not the attacker's id.
    const int brush = ProfileServices::RandomRange(0, kStrokeBrushes);
    // A role whose stroke length is 0 gives a ratio that is not finite: the paint manager
    // refuses such a stamp with its own error.
    Stamp(1, position, *role, role->PaintShapeIndex, brush, angle,
          distance / role->PaintShapeParam1, 1.0f, GameDataMgr::Instance().GetCampColor(camp));
}

// Tests one target against the fan and returns the damage, or nothing on a miss. Distance is
// measured from a centre 1.5 ahead of p, the angle from p itself. With reach 4 and base 100, a
// target 3.5 straight ahead lies 2 from the centre, so the curve is read at 0.5; a curve value of
// 0.8 there gives 80. The reach must be above 0, which MakeFanDamage checks.
std::optional<int> CombatLogicSingleton::FanDamageAt(glm::vec3 p, glm::vec3 f, glm::vec3 target,
                                                     float reach, float halfAngle, int baseDamage,
                                                     bool shielded) const {
    const glm::vec3 c = p + kFanCentreAhead * f;
    if (glm::distance2(c, target) > reach * reach)
        return std::nullopt;
    glm::vec3 dir = target - p;
    const float length = glm::length(dir);
    dir = length <= kNormaliseMinLength ? glm::vec3(0.f) : dir / length;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
    // NaN compares false with the half angle and would let the target through. A target right on p
    // has a zero direction and so counts as 90 degrees off.
    const float dot = std::clamp(glm::dot(dir, f), -1.f, 1.f);
    if (std::acos(dot) > halfAngle)
        return std::nullopt;
    const float d = glm::distance(c, target);
    // For shielded skills a move-blocking collider on the ray from p cancels the hit altogether.
    // Triggers do not block, and without a running engine the test is skipped.
    if (shielded)
        if (eng::Engine* engine = eng::Engine::Current())
            if (engine->Physics().Raycast(p, dir, d, kMoveBlockMask, eng::TriggerQuery::Ignore))
                return std::nullopt;
    const float falloff = std::clamp(d / reach, 0.f, 1.f);
    return static_cast<int>(
        std::nearbyint(CurveValue(kFanCurve, falloff) * static_cast<float>(baseDamage)));
}

// Gathers the living characters of other camps, then the boxes nearby, and puts both through
// FanDamageAt with the same figures. Position, facing and base damage are read once, so one swing
// is judged from one pose whatever the hits set off.
void CombatLogicSingleton::MakeFanDamage(int atkerId, const F::Skill* skill) {
    if (RecordDamageCalls)
        DamageCalls.push_back(
            fmt::format("MakeFanDamage({},{})", atkerId, skill != nullptr ? skill->Id : 0));
    std::shared_ptr<CharacterSystem> atker = GetCharacterSystem(atkerId);
    if (!atker || atker->IsDead())
        return;
    if (skill == nullptr) {
        eng::LogError(fmt::format("------MakeFanDamage Skill of player {} is null------", atkerId));
        return;
    }
    // Written as a negated comparison so that a NaN reach is refused as well. The set of bad ids
    // lets a faulty row log once instead of at every swing.
    if (skill->FloatParamAry.size() < 2 || !(skill->FloatParamAry[0] > 0.f)) {
        if (badFanRows_.insert(skill->Id).second)
            eng::LogError(
                fmt::format("------MakeFanDamage Skill={} needs a reach above 0 and an angle------",
                            skill->Id));
        return;
    }
    const PlayerView* view = atker->MPlayerView();
    if (view == nullptr)
        return;
    const glm::vec3 p = view->GetTransform().Position();
    const glm::vec3 f = view->GetTransform().Forward();
    const float reach = skill->FloatParamAry[0];
    // The row gives the full opening in degrees and FanDamageAt wants half of it in radians: 90
    // becomes 45 degrees, about 0.785.
    const float halfAngle = skill->FloatParamAry[1] * kPi / 180.f * 0.5f;
    // The skill multiplier is in ten-thousandths of the attacker's Atk: 15000 with an Atk of 200
    // gives 300. The 64-bit product keeps large values from overflowing.
    const int baseDamage = static_cast<int>(static_cast<std::int64_t>(skill->Damagemultipler) *
                                            atker->MAttribute.Atk / 10000);
    const bool shielded = skill->IsRaycast4ImmunityDamage == 1;
    // Targets are collected before anyone is hurt, so nothing a hit sets off can disturb the walk
    // over mSystems. The shared pointers keep them alive until the second loop is done.
    std::vector<std::shared_ptr<CharacterSystem>> targets;
    for (const auto& [id, system] : mSystems)
        if (system && !system->IsDead() && system->MCamp != atker->MCamp)
            targets.push_back(system);
    for (const std::shared_ptr<CharacterSystem>& target : targets) {
        const glm::vec3 t = ViewPosition(*target);
        const std::optional<int> damage =
            FanDamageAt(p, f, t, reach, halfAngle, baseDamage, shielded);
        // Only an empty result is a miss. A result of 0 still goes through MakeDamage and shows
        // the effect.
        if (!damage)
            continue;
        MakeDamage(atkerId, target->MId, *damage);
        ShowHitEffect(atker->MCamp, t);
    }
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    // A coarse gather: the fan's circle sits 1.5 ahead of p, so a sphere around p needs the reach
    // plus 1.5 to enclose it. FanDamageAt then makes the exact test on the box position. Boxes are
    // not filtered by camp.
    for (eng::Collider* collider : engine->Physics().OverlapSphere(
             p, reach + kFanCentreAhead, kBoxMask, eng::TriggerQuery::Ignore)) {
        CombatBox* box = collider->GetObject().GetComponent<CombatBox>();
        if (box == nullptr)
            continue;
        const glm::vec3 t = box->GetTransform().Position();
        const std::optional<int> damage =
            FanDamageAt(p, f, t, reach, halfAngle, baseDamage, shielded);
        if (!damage)
            continue;
        box->OnDamage(*damage);
        ShowHitEffect(atker->MCamp, t);
    }
}

// Paints with the shooter's own shape and colour and does no damage. Ignored while CurState is
// None, or when the shooter or its role row cannot be found.
void CombatLogicSingleton::OnTriggerPaintable(int shooterId, int paintId, glm::vec3 point,
                                              float angle, float paintRadius) {
    if (CurState == CombatSubState::None)
        return;
    std::shared_ptr<CharacterSystem> shooter = GetCharacterSystem(shooterId);
    if (!shooter || shooter->RoleCfg() == nullptr)
        return;
    const F::Role& role = *shooter->RoleCfg();
    Stamp(paintId, point, role, role.PaintShapeIndex,
          ProfileServices::RandomRange(0, kSplashBrushes), angle, 1.f, paintRadius,
          GetCampColor(shooterId));
}

// Takes its shape from the fixed role row 1001 instead of the shooter's, so the shooter's id
// serves only to choose the colour. Unlike OnTriggerPaintable it does not look at CurState.
void CombatLogicSingleton::AdditionPaint(int shooterId, int paintId, glm::vec3 point, float angle,
                                         float paintRadius) {
    if (RecordDamageCalls)
        DamageCalls.push_back(fmt::format("AdditionPaint({},{},{},{:.2f},{:.2f})", shooterId,
                                          paintId, Point(point), angle, paintRadius));
    const F::Role* role = RoleRow(kAdditionPaintRole);
    if (role == nullptr)
        return;
    Stamp(paintId, point, *role, role->PaintShapeIndex,
          ProfileServices::RandomRange(0, kSplashBrushes), angle, 1.f, paintRadius,
          GetCampColor(shooterId));
}

// One radius serves both purposes: the splash is painted with paintSize, and characters and boxes
// within that distance take the full damage with no falloff. The camp to spare is the one passed
// in, not the attacker's current one.
void CombatLogicSingleton::OnSkillBulletTrigger(int atkerId, int paintId, glm::vec3 point,
                                                CombatCamp camp, float paintSize, int damage) {
    if (CurState == CombatSubState::None)
        return;
    std::shared_ptr<CharacterSystem> atker = GetCharacterSystem(atkerId);
    if (!atker || atker->RoleCfg() == nullptr)
        return;
    const F::Role& role = *atker->RoleCfg();
    Stamp(paintId, point, role, role.PaintShapeIndex,
          ProfileServices::RandomRange(0, kSplashBrushes), 0.f, 1.f, paintSize,
          GetCampColor(atkerId));
    // Ids are gathered first and hurt afterwards, so a hit cannot upset the iteration. MakeDamage
    // looks each one up again and passes over any that has gone in between.
    std::vector<int> reached;
    for (const auto& [id, system] : mSystems)
        if (system && system->MCamp != camp &&
            glm::distance(ViewPosition(*system), point) <= paintSize)
            reached.push_back(id);
    for (int id : reached)
        MakeDamage(atkerId, id, damage);
    for (CombatBox* box : CombatBox::GetAliveCombox())
        if (box != nullptr && glm::distance(box->GetTransform().Position(), point) <= paintSize)
            box->OnDamage(damage);
}

// The stamp has the shape of the dead character's role but the colour of its killer. A death whose
// attacker id matches no character leaves no paint.
void CombatLogicSingleton::OnCharacterDie(int deadId, int paintId, int brushIndex,
                                          glm::vec3 point) {
    if (RecordDamageCalls)
        DamageCalls.push_back(
            fmt::format("OnCharacterDie({},{},{},{})", deadId, paintId, brushIndex, Point(point)));
    if (CurState == CombatSubState::None)
        return;
    std::shared_ptr<CharacterSystem> dead = GetCharacterSystem(deadId);
    if (!dead || dead->RoleCfg() == nullptr)
        return;
    const int killerId = dead->MAtkerId();
    if (!GetCharacterSystem(killerId))
        return;
    const std::shared_ptr<const ::GameConfig>& config = GameDataMgr::Instance().GameConfig;
    Stamp(paintId, point, *dead->RoleCfg(), 0, brushIndex, 0.f, 1.f,
          config ? config->CharacterDieExplodeRange : 0.f, GetCampColor(killerId));
}

// Works like OnCharacterDie, except that the diver's own colour is used and no second character is
// needed.
void CombatLogicSingleton::OnCharacterDive(int diverId, int paintId, int brushIndex,
                                           glm::vec3 point) {
    if (RecordDamageCalls)
        DamageCalls.push_back(fmt::format("OnCharacterDive({},{},{},{})", diverId, paintId,
                                          brushIndex, Point(point)));
    if (CurState == CombatSubState::None)
        return;
    std::shared_ptr<CharacterSystem> diver = GetCharacterSystem(diverId);
    if (!diver || diver->RoleCfg() == nullptr)
        return;
    const std::shared_ptr<const ::GameConfig>& config = GameDataMgr::Instance().GameConfig;
    Stamp(paintId, point, *diver->RoleCfg(), 0, brushIndex, 0.f, 1.f,
          config ? config->CharacterDiveEftRange : 0.f, GetCampColor(diverId));
}

// Hurts living characters at or beyond the radius and spares those inside. Height is ignored: with
// the centre at the origin and radius 10, a character at (6, 20, 8) is exactly 10 away and is
// hurt.
void CombatLogicSingleton::MakePoisonDamage(glm::vec3 center, float radius, int damage) {
    std::vector<std::shared_ptr<CharacterSystem>> reached;
    for (const auto& [id, system] : mSystems) {
        if (!system || system->IsDead())
            continue;
        const glm::vec3 p = ViewPosition(*system);
        const glm::vec2 d(p.x - center.x, p.z - center.z);
        if (glm::length(d) >= radius)
            reached.push_back(system);
    }
    // Goes straight to ChangeHp with attacker 0, so neither the AI scaling nor the guide match's
    // spare hp of MakeDamage applies.
    for (const std::shared_ptr<CharacterSystem>& system : reached)
        system->ChangeHp(0, -damage);
}

}  // namespace Marrowfen::Quillory
