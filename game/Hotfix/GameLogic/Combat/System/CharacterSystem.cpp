/*
 * Runs one fighter: it resolves its configuration rows, owns its models and input controller, and
 * turns input into facing, pickups and skill bullets. InitSystem must succeed before the rest is
 * useful, and a skill component attached there is given this system to work with. Each Update
 * reads input, steps the models, then the buffs, then facing and pickups. Skill shots use the
 * target point and bullet index stored by earlier calls. Dispose is final, and later calls to the
 * main entry points return at once.
 */
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtx/norm.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Skill/ISkillComponent.h"
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

constexpr float kFacingDeadZoneSqr = 0.001f;
constexpr float kMoveBlendDeadZoneSqr = 1e-10f;
constexpr float kVectorMinLength = 0.001f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kNormaliseMinLength = 0.00001f;
constexpr float kDefaultThrowSpread = 1.5f;
constexpr std::size_t kThrowSpreadEntry = 2;
constexpr std::uint32_t kDropItemMask = 1u << StaticValue::LAYER_COMBATDROPITEM;

const cfg::Tables* Tables() {
    return GameDataMgr::Instance().ConfigTables.get();
}

// The rotation whose forward (+z) is `forward` and whose up leans toward `up`.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    // The direction must not be zero, since normalising it would give NaN; ApplyLookAtRotation
    // replaces short directions before calling.
    forward = glm::normalize(forward);
    glm::vec3 right = glm::cross(up, forward);
    // When forward is parallel to up the cross product vanishes, so the x axis stands in as right.
    if (glm::length2(right) < 1e-12f)
        right = glm::vec3(1.f, 0.f, 0.f);
    right = glm::normalize(right);
    const glm::vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

glm::vec3 NormalisedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    // Very short vectors become zero instead of being divided by a length near zero.
    return length <= kNormaliseMinLength ? glm::vec3(0.f) : v / length;
}

const F::Trajectory* TrajectoryOf(const F::Skill& skill) {
    // Null has two meanings: the skill fires no bullet, which is normal, or its trajectory row is
    // missing, which is logged. Neither stops InitSystem.
    if (skill.SkillType != F::SkillType::ShotBullet)
        return nullptr;
    const cfg::Tables* tables = Tables();
    const F::Trajectory* trajectory =
        tables != nullptr ? tables->TbTrajectory().GetOrDefault(skill.Param1) : nullptr;
    if (trajectory == nullptr)
        eng::LogError(fmt::format("------TrajectoryId={0} is Undefined-----", skill.Param1));
    return trajectory;
}

}  // namespace

CharacterSystem::CharacterSystem() = default;
CharacterSystem::~CharacterSystem() = default;

PlayerView* CharacterSystem::MPlayerView() const {
    return mPlayerView.Get();
}

ISkillComponent* CharacterSystem::MSkillComponent() const {
    // The raw interface pointer cannot tell when its component is destroyed, so the engine
    // reference set beside it is checked first. The two must be changed together.
    return mSkillComponentRef.Get() != nullptr ? mSkillComponent : nullptr;
}

// Returns false at the first missing level, role or skill row. Fields assigned before that point,
// such as the id, camp and controller, keep their new values, but no models have been created by
// this call.
bool CharacterSystem::InitSystem(PlayerView* view, int id, CombatCamp camp, int factor,
                                 InputControllerRef controller, const F::AICharacter* aiCharacter) {
    if (mDisposed)
        return false;
    mAICharacter = aiCharacter;
    mPlayerView = eng::Ref<PlayerView>(view);
    mFactor = factor;
    MId = id;
    MCamp = camp;
    mInputController = std::move(controller);
    GameDataMgr& data = GameDataMgr::Instance();
    const RoomData& room = data.MRoomData();
    IsLocalPlayer = id == room.LocalPlayerId;
    const cfg::Tables* tables = Tables();

    const int levelId = room.GetRoleLevelConfiId(id);
    levelCfg = tables != nullptr ? tables->TbRoleLevel().GetOrDefault(levelId) : nullptr;
    if (levelCfg == nullptr) {
        eng::LogError(fmt::format("------levelConfigId={0} is Undefined------", levelId));
        return false;
    }
    roleCfg = tables->TbRole().GetOrDefault(levelCfg->RoleId);
    if (roleCfg == nullptr) {
        eng::LogError(fmt::format("------configId={0} is Undefined------", levelCfg->RoleId));
        return false;
    }
    normalAtkCfg = tables->TbSkill().GetOrDefault(roleCfg->NormalAtkId);
    if (normalAtkCfg == nullptr) {
        eng::LogError(fmt::format("------skillId={0} is Undefined-----", roleCfg->NormalAtkId));
        return false;
    }
    normalAtkTrajectory = TrajectoryOf(*normalAtkCfg);
    skillCfg = tables->TbSkill().GetOrDefault(roleCfg->Skill);
    if (skillCfg == nullptr) {
        eng::LogError(fmt::format("------skillId={0} is Undefined------", roleCfg->Skill));
        return false;
    }
    skillTrajectory = TrajectoryOf(*skillCfg);

    // Attributes come first because the maximum health is read from them, and the current health
    // then starts at that maximum.
    _initializeAttribute();
    mMaxHp = MAttribute.MaxHp;
    SetCurHp(mMaxHp);
    if (IInputController* input = mInputController.Get())
        input->InitializeInputController(shared_from_this());
    CreateModels();

    // Both are cleared first, so a row without a component name, or a failed lookup, leaves no
    // skill from an earlier set-up.
    mSkillComponent = nullptr;
    mSkillComponentRef.Reset();
    if (!skillCfg->SkillComponentName.empty() && view != nullptr)
        if (const eng::TypeInfo* type =
                SkillTypeManager::GetSkillType(skillCfg->SkillComponentName))
            if (type->addTo) {
                eng::Component& added = type->addTo(view->GetObject());
                // The interface is not itself an engine component, so this casts across to it. A
                // type that does not implement it stays attached to the view but is not used as
                // the skill.
                if (auto* skill = dynamic_cast<ISkillComponent*>(&added)) {
                    mSkillComponent = skill;
                    mSkillComponentRef = eng::Ref<eng::Component>(&added);
                    // Runs before the lock distances below are assigned, so a skill's Init must
                    // not read them.
                    skill->Init(shared_from_this(), skillCfg);
                }
            }

    ShotAutoLockDistance = roleCfg->AutoLockDist;
    // The squared distance is stored beside the plain one; code that changes one must change the
    // other.
    ShotAutoLockDistanceSqr = ShotAutoLockDistance * ShotAutoLockDistance;
    mShotAutoLockAngle = roleCfg->AutoLockAngle;
    SkillAutoLockDistance = roleCfg->SkillAutoLockDist;
    SkillAutoLockDistanceSqr = SkillAutoLockDistance * SkillAutoLockDistance;
    mSkillAutoLockAngle = roleCfg->SkillAutoLockAngle;
    return true;
}

void CharacterSystem::StartBorn() {
    if (mDisposed || isStartBorn)
        return;
    BaseCombatModel* born = GetModel(EModelType::Born);
    // Returning before the flag is set lets a later call try again once a born model exists.
    if (born == nullptr)
        return;
    isStartBorn = true;
    born->Start();
}

void CharacterSystem::Update(float tick) {
    if (mDisposed || mModels.empty())
        return;
    // Input is read before the models run, so they act on this frame's sticks.
    if (IInputController* input = mInputController.Get())
        MInputData = input->GetInputData();
    for (auto& [type, model] : mModels) {
        const EModelStateChangeType wish = model->Update(tick);
        if (wish != EModelStateChangeType::None)
            RecordWish(model.get(), wish);
    }
    _updateBuff(tick);
    // A buff tick may dispose of the fighter, so the state is checked again before its view is
    // touched.
    if (mDisposed)
        return;
    ApplyLookAtRotation(tick);
    UpdateAutoPickupItem(tick);
}

void CharacterSystem::UpdateLookAtRotationDirection(int priority, glm::vec2 direction) {
    // The smaller number wins and a tie keeps the earlier request: with priority 2 stored, a
    // request of 1 replaces it, and a second request of 1 is ignored.
    if (mDisposed || priority >= mLookAtRottionPriority)
        return;
    mLookAtRottionPriority = priority;
    mLookAtRotationDirection = direction;
}

float CharacterSystem::CalculateVector2Angle(glm::vec2 a, glm::vec2 b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < kVectorMinLength || lb < kVectorMinLength)
        return 0.f;
    // Rounding can push the cosine just past 1, where acos gives NaN. The result is unsigned, from
    // 0 to 180: (0, 1) and (1, 1) give 45.
    const float cosine = std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f);
    return std::acos(cosine) * kRadToDeg;
}

void CharacterSystem::ApplyLookAtRotation(float tick) {
    if (mDisposed)
        return;
    PlayerView* view = MPlayerView();
    if (view == nullptr || view->IsHoldonRotation())
        return;
    eng::Transform& transform = view->GetTransform();
    // The flat direction's y becomes world z. If it is too short to define a facing, the current
    // forward is kept.
    _tempDirCache = glm::vec3(mLookAtRotationDirection.x, 0.f, mLookAtRotationDirection.y);
    if (glm::length2(_tempDirCache) < kFacingDeadZoneSqr)
        _tempDirCache = transform.Forward();
    const glm::quat target = LookRotation(_tempDirCache, glm::vec3(0.f, 1.f, 0.f));
    // A tick of 0.02 with a duration of 0.1 covers a fifth of the remaining turn, so the turn
    // slows as it nears the target. A duration near zero snaps to it.
    const float t = _rotateDuration <= 0.0001f ? 1.f : std::clamp(tick / _rotateDuration, 0.f, 1.f);
    transform.SetRotation(glm::slerp(transform.Rotation(), target, t));

    eng::Animator* animator = view->MAnimator();
    if (animator == nullptr)
        return;
    const glm::vec2 move = MInputData.MoveJoy;
    float backOrForward = 0.f;
    float leftOrRight = 0.f;
    if (glm::length2(move) >= kMoveBlendDeadZoneSqr) {
        // The angle between facing and movement picks one blend axis. At 30 degrees the forward
        // value is 1 - 30/45, about 0.33; at 90 the side value is full; at 180 the forward value
        // is -1. Both are 0 at 45 and 135, so the switch of axis has no jump. With no facing
        // direction the angle is 0, which counts as straight forward.
        const float a = CalculateVector2Angle(mLookAtRotationDirection, move);
        // The sign follows the move stick's quadrant, not the facing.
        const float s =
            (move.x < 0.f && move.y >= 0.f) || (move.x >= 0.f && move.y < 0.f) ? 1.f : -1.f;
        if (a < 0.1f)
            backOrForward = 1.f;
        else if (a <= 45.f)
            backOrForward = 1.f - a / 45.f;
        else if (a < 135.f)
            leftOrRight = s * (1.f - std::abs(a - 90.f) / 45.f);
        else
            backOrForward = -std::min((a - 135.f) / 45.f, 1.f);
    }
    animator->SetFloat(StaticValue::BackorForward, backOrForward);
    animator->SetFloat(StaticValue::LeftorRight, leftOrRight);
}

void CharacterSystem::UpdateAutoPickupItem(float tick) {
    if (mDisposed || !CombatLogicSingleton::isInstanceAlive())
        return;
    const GamePlayStateType mode = CombatLogicSingleton::Instance().playState;
    if (mode != GamePlayStateType::Brawl && mode != GamePlayStateType::Arena)
        return;
    // Zero means the settings are not loaded yet, so a missing or short row is tried again on the
    // next update.
    if (pickCheckTime == 0.f) {
        const cfg::Tables* tables = Tables();
        const F::GameConfig* row =
            tables != nullptr ? tables->TbGameConfig().GetOrDefault(kPickupConfigId) : nullptr;
        if (row == nullptr || row->FloatParams.size() <= 4)
            return;
        pickCheckTime = row->FloatParams[0];
        pickCheckDelta = 0.f;
        pickCheckRadius = row->FloatParams[1];
        pickFlyTime = row->FloatParams[2];
        pickFlyEndScale = row->FloatParams[3];
    }
    if (pickCheckTime > 0.f) {
        pickCheckDelta += tick;
        // The comparison is strict and the remainder is dropped: with an interval of 0.5 and ticks
        // of 0.25, the search runs on every third tick.
        if (pickCheckDelta > pickCheckTime) {
            pickCheckDelta = 0.f;
            GetInRangeDropItem();
        }
    }
}

void CharacterSystem::GetInRangeDropItem() {
    PlayerView* view = MPlayerView();
    eng::Engine* engine = eng::Engine::Current();
    if (view == nullptr || engine == nullptr)
        return;
    // The mask limits the search to the drop item layer, and trigger colliders count too.
    const auto found = engine->Physics().OverlapSphere(
        view->GetTransform().Position(), pickCheckRadius, kDropItemMask, eng::TriggerQuery::Include,
        kColliderBufferSize);
    std::shared_ptr<CharacterSystem> self = shared_from_this();
    for (eng::Collider* collider : found)
        if (auto* item = collider->GetObject().GetComponent<CombatDropItem>())
            item->FlyToCharacter(self, pickFlyTime, pickFlyEndScale);
}

void CharacterSystem::SetSkillTargetPoint(glm::vec3 point) {
    if (mDisposed)
        return;
    // Target and start point are captured together here, and StartShot1006SkillBullet later aims
    // from this stored start even if the fighter has moved.
    mSkillTargetPoint = point;
    if (PlayerView* view = MPlayerView())
        mSkillStartPoint = view->GetEffectHangingPoint("HP_Shot")->Position();
}

void CharacterSystem::StartSkill() {
    // Restarts the quarter turns of StartShot1001SkillBullet, so a new skill's first bullet leaves
    // along the facing.
    if (!mDisposed)
        bulletIndex = 0;
}

int CharacterSystem::SkillDamage(const F::Skill& skill) const {
    // The same ten-thousandths scale as the row's multiplier, widened to 64 bits before
    // multiplying; the cast drops any fraction.
    return static_cast<int>(static_cast<std::int64_t>(skill.Damagemultipler) * MAttribute.Atk /
                            10000);
}

void CharacterSystem::StartShot1001SkillBullet() {
    PlayerView* view = MPlayerView();
    if (mDisposed || view == nullptr || skillCfg == nullptr)
        return;
    for (int i = 0; i < kRole1001BulletCount; ++i) {
        const glm::vec3 f = view->GetTransform().Forward();
        glm::vec3 v(f.x, 2.f * std::abs(f.x + f.z), f.z);
        // Each bullet turns a further 90 degrees around the vertical. Facing +z, the first vector
        // is (0, 2, 1) and the second (1, 2, 0) before normalising. The index carries over between
        // calls, so a later burst continues the turn.
        v = glm::rotateY(v, glm::radians(static_cast<float>(bulletIndex) * 90.f));
        v = NormalisedOrZero(v);
        float radius = ProfileServices::RandomRange(skillCfg->PaintMin, skillCfg->PaintMax);
        // Bots scale their paint by ten-thousandths: 8000 shrinks the radius to 0.8 of the draw.
        if (mAICharacter != nullptr)
            radius *= static_cast<float>(mAICharacter->AIPaintScaleMultipy) / 10000.f;
        const float distance = skillTrajectory != nullptr ? skillTrajectory->HoriDist : 0.f;
        if (BulletManager::isInstanceAlive())
            BulletManager::Instance().SpawnBullet(view, v, radius, distance, skillTrajectory,
                                                  SkillDamage(*skillCfg));
        ++bulletIndex;
    }
}

void CharacterSystem::StartShot1006SkillBullet() {
    PlayerView* view = MPlayerView();
    if (mDisposed || view == nullptr || skillCfg == nullptr)
        return;
    const glm::vec3 position = view->GetTransform().Position();
    if (roleCfg != nullptr && !roleCfg->ShotSfx.empty() && GameAudioMgr::Instance != nullptr) {
        if (IsLocalPlayer)
            GameAudioMgr::Instance->PlayCombatAudio(roleCfg->ShotSfx, position, 1, 1.f);
        else
            GameAudioMgr::Instance->PlayCombatAudio(roleCfg->ShotSfx, position, 0,
                                                    StaticValue::RobotAudioVolume);
    }
    const float spread = skillCfg->FloatParamAry.size() > kThrowSpreadEntry
                             ? skillCfg->FloatParamAry[kThrowSpreadEntry]
                             : kDefaultThrowSpread;
    // The two axes are drawn separately, so throws scatter over a square around the target, 3
    // units wide with the default spread.
    const float dx = ProfileServices::RandomRange(-spread, spread);
    const float dz = ProfileServices::RandomRange(-spread, spread);
    const glm::vec3 offset(mSkillTargetPoint.x + dx - mSkillStartPoint.x, 0.f,
                           mSkillTargetPoint.z + dz - mSkillStartPoint.z);
    // The direction is level, while the distance below includes the height difference. An offset
    // of (3, 0, 4) with a height difference of 12 gives direction (0.6, 0, 0.8) and distance 13.
    const glm::vec3 direction = NormalisedOrZero(offset);
    const float radius = ProfileServices::RandomRange(skillCfg->PaintMin, skillCfg->PaintMax);
    const float dy = mSkillTargetPoint.y - mSkillStartPoint.y;
    const float distance = std::sqrt(offset.x * offset.x + dy * dy + offset.z * offset.z);
    if (BulletManager::isInstanceAlive())
        BulletManager::Instance().SpawnBullet(view, direction, radius, distance, skillTrajectory,
                                              SkillDamage(*skillCfg));
}

void CharacterSystem::Dispose() {
    if (mDisposed)
        return;
    if (IInputController* input = mInputController.Get())
        input->Dispose();
    mInputController.Reset();
    // Models are released while still in the map, then the map and the wish lists are emptied. The
    // flag set at the end makes a second call harmless and also makes InitSystem refuse this
    // object.
    for (auto& [type, model] : mModels)
        model->Release();
    mModels.clear();
    mBeforeList.clear();
    mBeforeDic.clear();
    mAfterList.clear();
    mDisposed = true;
}

}  // namespace Marrowfen::Quillory
