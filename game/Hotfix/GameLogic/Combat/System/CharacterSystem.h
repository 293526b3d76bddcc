#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/OrderedMap.h"
#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"
#include "Hotfix/GameLogic/Combat/System/CombatAttributes.h"
#include "Hotfix/GameLogic/Combat/System/CombatBuffInfo.h"
#include "Hotfix/GameLogic/Combat/System/InputControllerRef.h"
#include "Hotfix/GameLogic/Combat/System/InputData.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class Role;
class RoleLevel;
class Skill;
class Trajectory;
class AICharacter;
class Buff;
}  // namespace cfg::Ferrowick

namespace eng {
class Collider;
class Component;
}  // namespace eng

namespace Marrowfen::Quillory {

class PlayerView;
class ISkillComponent;

// The logic of one fighter, the local player's or a bot's: its rows, input, attributes and
// buffs, hit points and state models. Made by the match controller (always through
// std::make_shared: its models and controller keep it weakly), bound to its view and stepped by
// the view once per frame. Disposed, it still answers its getters and ignores every operation.
//
// The parts live in CharacterSystem.cpp (set-up, frame step, facing, pickups, skill bullets),
// CharacterSystem_Attribute.cpp (attributes and buffs), CharacterSystem_Hp.cpp (hit points,
// death, revival) and CharacterSystem_Model.cpp (the model scheduler).
class CharacterSystem : public std::enable_shared_from_this<CharacterSystem> {
public:
    static constexpr int kFacingPriorityNone = 999;
    static constexpr float kRotateDuration = 0.05f;
    static constexpr int kColliderBufferSize = 32;
    // While this buff runs the fighter takes no damage.
    static constexpr int kImmunityBuffId = 666666;
    // Attribute id of an instant hp change at a buff's start.
    static constexpr int kInstantHpAttributeId = 9001;
    // The drop of every brawl death.
    static constexpr int kBrawlDeathDropItemId = 101;
    static constexpr int kPickupConfigId = 1005;
    static constexpr int kRole1001BulletCount = 4;

    using ModelMap = OrderedMap<EModelType, std::unique_ptr<BaseCombatModel>>;

    CharacterSystem();
    ~CharacterSystem();
    CharacterSystem(const CharacterSystem&) = delete;
    CharacterSystem& operator=(const CharacterSystem&) = delete;

    // ----- identity and set-up -----
    // Player id = the roster seat (1 and up).
    int MId = 0;
    CombatCamp MCamp = CombatCamp::None;
    bool IsLocalPlayer = false;
    // The input of the current frame.
    InputData MInputData;
    // The role row; the tables live for the run.
    const cfg::Ferrowick::Role* roleCfg = nullptr;
    const cfg::Ferrowick::RoleLevel* levelCfg = nullptr;

    int MFactor() const { return mFactor; }
    PlayerView* MPlayerView() const;
    IInputController* MInputController() const { return mInputController.Get(); }
    ISkillComponent* MSkillComponent() const;
    const cfg::Ferrowick::Role* RoleCfg() const { return roleCfg; }
    const cfg::Ferrowick::RoleLevel* LevelCfg() const { return levelCfg; }
    const cfg::Ferrowick::Skill* NormalAtkCfg() const { return normalAtkCfg; }
    const cfg::Ferrowick::Skill* SkillCfg() const { return skillCfg; }
    const cfg::Ferrowick::Trajectory* NormalAtkTrajectory() const { return normalAtkTrajectory; }
    const cfg::Ferrowick::Trajectory* SkillTrajectory() const { return skillTrajectory; }
    // Null for the local player.
    const cfg::Ferrowick::AICharacter* MAICharacter() const { return mAICharacter; }

    // Auto-aim of the normal attack and the skill (metres, their squares, degrees).
    float ShotAutoLockDistance = 0.f;
    float ShotAutoLockDistanceSqr = 0.f;
    float SkillAutoLockDistance = 0.f;
    float SkillAutoLockDistanceSqr = 0.f;
    float ShotAutoLockAngle() const { return mShotAutoLockAngle; }
    void SetShotAutoLockAngle(float degrees) { mShotAutoLockAngle = degrees; }
    float SkillAutoLockAngle() const { return mSkillAutoLockAngle; }
    void SetSkillAutoLockAngle(float degrees) { mSkillAutoLockAngle = degrees; }

    // Binds the fighter to its view, seat and controller (may be null; a bot's AI row may be
    // null) and builds its rows, attributes and models. False, with the row's error logged,
    // when a level, role, normal-attack or skill row is missing: such a fighter has no models
    // and must not be stepped.
    bool InitSystem(PlayerView* view, int id, CombatCamp camp, int factor,
                    InputControllerRef controller, const cfg::Ferrowick::AICharacter* aiCharacter);
    // Starts the birth model directly, once (no model hears of it).
    void StartBorn();

    // ----- the frame step, called by the view in this order -----
    // Applies last frame's wishes.
    void BeforeUpdate();
    // Input, models, buffs, facing and pickups; `tick` is the frame's delta in seconds.
    void Update(float tick);
    // Tells every model which models changed state.
    void LateUpdate();

    // ----- facing -----
    // Accepted when `priority` is smaller than the one accepted so far this frame.
    void UpdateLookAtRotationDirection(int priority, glm::vec2 direction);
    // Turns the view toward the accepted direction and sets the walking blend.
    void ApplyLookAtRotation(float tick);
    // Degrees between two vectors; 0 when either is shorter than 0.001.
    static float CalculateVector2Angle(glm::vec2 a, glm::vec2 b);
    glm::vec2 LookAtRotationDirection() const { return mLookAtRotationDirection; }
    int LookAtRotationPriority() const { return mLookAtRottionPriority; }

    // ----- pickups and skill bullets -----
    void UpdateAutoPickupItem(float tick);
    void SetSkillTargetPoint(glm::vec3 point);
    glm::vec3 SkillTargetPoint() const { return mSkillTargetPoint; }
    glm::vec3 SkillStartPoint() const { return mSkillStartPoint; }
    void StartSkill();
    void StartShot1001SkillBullet();
    void StartShot1006SkillBullet();
    int BulletIndex() const { return bulletIndex; }

    // ----- attributes and buffs -----
    // The current attributes.
    CombatAttributes MAttribute;
    const CombatAttributes& NormalAttribute() const { return mNormalAttribute; }
    const CombatAttributes& ChangeValueAttribute() const { return mChangeValueAttribute; }
    const CombatAttributes& ChangePercentageAttribute() const { return mChangePercentageAttribute; }
    // In order of arrival.
    using BuffList = std::vector<std::shared_ptr<CombatBuffInfo>>;
    const BuffList& WaitingBuffs() const { return mWaitingBuffList; }
    const BuffList& RunningBuffs() const { return mRunningBuffList; }
    void AttachBuff(int atkerId, int inBuffId);
    // Running buffs only.
    bool HasBuff(int buffId) const;
    void ClearAllBuff();
    void _initializeAttribute();
    void _updateBuff(float dt);

    // ----- hit points -----
    int CurHp() const { return curHp; }
    // Clamps to 0..MaxHp; tells the view when the stored value changes.
    void SetCurHp(int value);
    int MaxHp() const { return mMaxHp; }
    void SetMaxHp(int value) { mMaxHp = value; }
    bool IsDead() const { return isDead; }
    int MAtkerId() const { return mAtkerId; }
    // The one hp change of a running fighter: negative damages, positive heals.
    void ChangeHp(int inAtkerId, int dmg);
    void Revive();
    void ForbidRevive() { canRevieve = false; }
    bool CanRevive() const { return canRevieve; }
    bool IsEscape() const { return mIsEscape; }
    void SetEscape(bool escape) { mIsEscape = escape; }

    // ----- state models -----
    bool IsModelRunning(EModelType type) const;
    void OnModelStateChanged(BaseCombatModel* model);
    // The model of that type, or null.
    BaseCombatModel* GetModel(EModelType type) const;
    // The models in their walk order (Born, Dead, Dive, Idle, Move, Shot, Skill).
    const ModelMap& Models() const { return mModels; }
    // Replaces the model of that type in its place of the walk order (tests put probes in).
    void ReplaceModel(EModelType type, std::unique_ptr<BaseCombatModel> model);

    void Dispose();
    bool IsDisposed() const { return mDisposed; }

private:
    void RecordWish(BaseCombatModel* model, EModelStateChangeType wish);
    void CreateModels();
    void _onBuffStart(const std::shared_ptr<CombatBuffInfo>& info);
    void _onBuffEnd(CombatBuffInfo& info);
    static bool Remove(BuffList& list, const std::shared_ptr<CombatBuffInfo>& info);
    void _updateAttributeValues();
    // Adds `sign` × the row's flat and percent changes to the change records.
    void ApplyBuffChange(const cfg::Ferrowick::Buff& row, int sign);
    void GetInRangeDropItem();
    // Bullet damage of a skill row: Damagemultipler × current attack ÷ 10000, in whole numbers.
    int SkillDamage(const cfg::Ferrowick::Skill& skill) const;
    void HandleDeath();

    // Set-up.
    int mFactor = 1;
    eng::Ref<PlayerView> mPlayerView;
    InputControllerRef mInputController;
    eng::Ref<eng::Component> mSkillComponentRef;
    ISkillComponent* mSkillComponent = nullptr;
    const cfg::Ferrowick::Skill* normalAtkCfg = nullptr;
    const cfg::Ferrowick::Skill* skillCfg = nullptr;
    const cfg::Ferrowick::Trajectory* normalAtkTrajectory = nullptr;
    const cfg::Ferrowick::Trajectory* skillTrajectory = nullptr;
    const cfg::Ferrowick::AICharacter* mAICharacter = nullptr;
    float mShotAutoLockAngle = 0.f;
    float mSkillAutoLockAngle = 0.f;
    bool isStartBorn = false;
    bool mDisposed = false;

    // Facing.
    glm::vec2 mLookAtRotationDirection{0.f};
    glm::vec3 _tempDirCache{0.f};
    float _rotateDuration = kRotateDuration;
    int mLookAtRottionPriority = kFacingPriorityNone;

    // Skill bullets.
    int bulletIndex = 0;
    glm::vec3 mSkillTargetPoint{0.f};
    glm::vec3 mSkillStartPoint{0.f};

    // Pickups: the row's values, read by each fighter from the same row.
    float pickCheckTime = 0.f;
    float pickCheckDelta = 0.f;
    float pickCheckRadius = 0.f;
    float pickFlyTime = 0.f;
    float pickFlyEndScale = 0.f;

    // Attributes and buffs.
    CombatAttributes mNormalAttribute;
    CombatAttributes mChangeValueAttribute;
    CombatAttributes mChangePercentageAttribute;
    // Records are shared so that a walk survives starts and ends that change the lists.
    BuffList mWaitingBuffList;
    BuffList mRunningBuffList;
    // Raised by every clearing, so an attach whose own start killed the fighter keeps nothing.
    std::uint32_t buffClearSerial_ = 0;
    BuffList buffWalk_;

    // Hit points.
    int curHp = 0;
    int mMaxHp = 0;
    bool isDead = false;
    int mAtkerId = 0;
    std::recursive_mutex hpChangeLock;
    bool hasSendDeadEvt = false;
    bool canRevieve = true;
    bool mIsEscape = false;

    // Model scheduler.
    ModelMap mModels;
    OrderedMap<EModelType, EModelStateChangeType> mBeforeDic;
    std::vector<BaseCombatModel*> mBeforeList;
    std::vector<BaseCombatModel*> mAfterList;
};

}  // namespace Marrowfen::Quillory
