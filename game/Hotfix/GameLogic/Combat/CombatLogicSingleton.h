#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/OrderedMap.h"
#include "Hotfix/GameLogic/Base/SettlementData.h"
#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "Hotfix/GameLogic/Combat/JoyType.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

class PlayerInput;
class CombatDropItem;

// Phase of a match.
enum class CombatSubState : int { None = 0, Prepare = 1, Fighting = 2, Settlement = 3 };

// The match controller: the one object that owns a running match. Created by its first access
// (the scene switch of a match scene), it builds the fighters from the roster and the preloaded
// templates, starts the fight on the frame after the start signal, runs the fight clock on the
// fixed step, steps pooled effects and drops once per frame, and releases everything when the
// match state is left, destroying its own object so every match runs on a fresh controller.
class CombatLogicSingleton : public SingletonComponent<CombatLogicSingleton> {
public:
    // A stop flag readable from any thread.
    class AtomicBoolean {
    public:
        explicit AtomicBoolean(bool value = false) { _value.exchange(value ? 1 : 0); }
        bool Value() const {
            std::int32_t expected = 0;
            const_cast<std::atomic<std::int32_t>&>(_value).compare_exchange_strong(expected, 0);
            return expected == 1;
        }
        void SetValue(bool value) { _value.exchange(value ? 1 : 0); }

    private:
        std::atomic<std::int32_t> _value{0};
    };

    // Before every fighter's view, whatever was created first.
    static constexpr int kUpdateOrder = -100;
    // The splash fight ends when its clock reaches this (seconds).
    static constexpr float kSplashFightSeconds = 100.0f;

    // ----- the match -----
    CombatSubState CurState = CombatSubState::None;
    // The mode of the match, copied from the game-mode state machine at set-up.
    GamePlayStateType playState = GamePlayStateType::None;
    int localPlayerId = 0;
    // The local player's fighter, set at the end of the set-up; none before or when it failed.
    std::shared_ptr<CharacterSystem> LocalPlayer;
    std::shared_ptr<PlayerInput> MPlayerInput;
    // Every fighter and every view by player id, in set-up order.
    OrderedMap<int, std::shared_ptr<CharacterSystem>> mSystems;
    OrderedMap<int, eng::Ref<PlayerView>> playerViewDic;
    // Fighters by collider id; made by the first AddSystem (nothing calls it during a match).
    std::optional<std::map<int, std::shared_ptr<CharacterSystem>>> mColliderIdCharacterSystemDic;
    bool mIsTimelinePrepared = false;
    bool mHasEnter = false;
    // No fight clock, bullet steps, pooled-effect steps or new drops while set.
    bool IsPauseCombat = false;
    bool isPauseAI = false;
    // The fight clock, seconds.
    float CombatTotalTime = 0.f;
    eng::Ref<eng::Component> moveJoyStick;
    eng::Ref<eng::Component> shotJoyStick;
    AtomicBoolean _isCombatStopped;

    // ----- deaths and the settlement -----
    // Shared with the settlement screen, which shows the record the controller completes.
    std::shared_ptr<SettlementData> mSettlementData;
    // The result code of the last computed record: 0 draw, 1 win, 2 loss.
    int mSettlementResult = 0;
    // The painted shares the splash result was computed from (read-out).
    float SettlementRedRatio = 0.f;
    float SettlementBlueRatio = 0.f;
    bool mHasSettlement = false;
    bool hasSendEvent = false;
    int mLeftPlayerNum = 0;
    float mLastKillTime = 0.f;
    int mKillCount = 0;

    // ----- the brawl's dropped pickups -----
    std::optional<std::vector<eng::Ref<eng::Transform>>> dropItems;
    std::optional<std::vector<eng::Ref<eng::Transform>>> tobeAddDropItems;
    std::mutex _dropItemLock;
    std::optional<std::vector<eng::Ref<CombatDropItem>>> tobeRemoveDropItems;
    std::optional<std::map<std::string, std::deque<eng::Ref<eng::GameObject>>>> cachedDictionary;
    std::mutex _cachedDicLock;

    // ----- properties -----
    GamePlayStateType CurPlayState() const { return playState; }
    int LocalPlayerId() const { return localPlayerId; }
    bool IsPauseAI() const { return isPauseAI; }
    eng::Component* MoveJoyStick() const { return moveJoyStick.Get(); }
    eng::Component* ShotJoyStick() const { return shotJoyStick.Get(); }
    bool IsCombatStopped() const { return _isCombatStopped.Value(); }

    // ----- set-up and release -----
    // Builds the fighters from the instances the scene switch made. With
    // `yieldBetweenPlayers` it waits frames between the steps; without, no frame passes. A
    // cancelled token (or a Release meanwhile) ends it with eng::OperationCanceled; a set-up that
    // built no local player ends with eng::InvalidOperationError. It never starts the fight.
    eng::Task<> InitializeAsync(std::vector<RolePreloadData>& list, eng::CancellationToken token,
                                bool yieldBetweenPlayers);
    // Ends the running match: the controller leaves its slot at once, the fighters are hidden
    // now and destroyed over the next frames, then this controller's object.
    void Release();

    // ----- operations -----
    // The start signal: the fight starts on the next frame step.
    void EnterFrameSyncState() { mIsTimelinePrepared = true; }
    std::shared_ptr<CharacterSystem> GetCharacterSystem(int playerId) const;
    std::shared_ptr<CharacterSystem> GetCharacterSystemByColliderId(int colliderId) const;
    void AddSystem(const std::shared_ptr<CharacterSystem>& system);
    // Every registered fighter of another camp, dead ones included, in registry order.
    void GetOtherCampCharacterSystem(const CharacterSystem& system,
                                     std::vector<std::shared_ptr<CharacterSystem>>& out) const;
    void PauseCombat(bool isPause);
    void PauseAI();
    void RegisterFloatingJoyStick(JoyType type, eng::Component* stick);
    void FinishCombat();
    void EnterSettlementState();

    // ----- damage and paint (CombatLogicSingleton_Damage.cpp) -----
    // The seat's camp colour.
    eng::Color GetCampColor(int playerId) const;
    // Damage of an attacker (0 the environment) on a registered target; a bot attacker's row
    // scales it; the beginner match spares a local player below 50 hp.
    void MakeDamage(int atkerId, int targetId, int damage);
    // A release shot's stroke from `position` along `angle` (degrees) over `distance` metres,
    // after the damage on `hitId` (0 none).
    void SetOtherRoleAtkParams(int atkerId, CombatCamp camp, glm::vec3 position, float angle,
                               float distance, int hitId, int damage);
    // Damage in the attacker's cone: reach and opening angle from the row's first two floats.
    void MakeFanDamage(int atkerId, const cfg::Ferrowick::Skill* skill);
    void OnTriggerPaintable(int shooterId, int paintId, glm::vec3 point, float angle,
                            float paintRadius);
    // Paints with role 1001's shape, whatever the phase.
    void AdditionPaint(int shooterId, int paintId, glm::vec3 point, float angle, float paintRadius);
    // A splash of `paintSize` metres that also damages other camps and live boxes within it.
    void OnSkillBulletTrigger(int atkerId, int paintId, glm::vec3 point, CombatCamp camp,
                              float paintSize, int damage);
    // The death splash in the killer's colour; nothing without a registered killer.
    void OnCharacterDie(int deadId, int paintId, int brushIndex, glm::vec3 point);
    void OnCharacterDive(int diverId, int paintId, int brushIndex, glm::vec3 point);
    // Every live fighter at or beyond `radius` (x and z) from `center` loses `damage`.
    void MakePoisonDamage(glm::vec3 center, float radius, int damage);
    // Sees every stamp these rules make, before the paint manager (when there is one) paints
    // it; for tools and tests.
    std::function<void(const PaintParams&)> StampObserver;
    int PaintStampCount = 0;
    // Every call of the release shots' and trigger agents' rules (SetOtherRoleAtkParams,
    // MakeFanDamage, AdditionPaint, OnCharacterDie, OnCharacterDive), one line per call, as
    // "Name(arguments)"; a read-out for tests, kept only while RecordDamageCalls is on (a
    // record of every call of a whole match would grow from match to match).
    std::vector<std::string> DamageCalls;
    bool RecordDamageCalls = false;

    // ----- deaths and the settlement (CombatLogicSingleton_Settlement.cpp) -----
    // The splash end: result by painted shares, the profile's record, then the settlement.
    eng::Task<> EnterSettlementStateAsync();
    // A fighter's hp reached 0 (brawl: the count of fighters left and the endings).
    void OnCharacterDie02(const std::shared_ptr<CharacterSystem>& system);
    void OnCharacterDeadInBrawl(const std::shared_ptr<CharacterSystem>& system);
    // The local player's kill series: within 5 s of the last kill it grows and is broadcast.
    void OnLocalPlayerKillOther();
    // Pauses the match, stores the trophies once and opens the settlement screen after
    // `waitSeconds` of game time (the brawl reads its own wait). One sequence at a time; nothing
    // on a controller whose fight never started.
    eng::Task<> GotoSettlement(int brawlRank, int trophyNum, float waitSeconds);
    // Brawl trophies by the others still standing when the local player falls (0 to 3).
    static constexpr int kBrawlTrophies[4] = {8, 8, 5, 2};
    static constexpr int kLastStandingTrophies = 10;
    static constexpr int kSplashTrophies = 10;
    static constexpr float kMultiKillSeconds = 5.0f;
    // The fighters whose hp reached 0, in order (read-out).
    std::vector<int> DiedPlayerIds;
    // Read-out: kills of the local player this match.
    int LocalPlayerKillCalls = 0;

    // ----- drops (CombatLogicSingleton_DropItem.cpp) -----
    // Creates the drop lists and the pool once; the brawl's box spawner calls it.
    void InitializeDropItemsInfo();
    // Drops `count` pickups of an item near the point, one after the other; nothing while
    // paused, without the item's row or before the drop lists exist.
    eng::Task<> CreateDropItem(int itemId, int count, glm::vec3 dropPoint);
    // A pooled object of the template, else a new instance; null (and an error line) when the
    // template fails to load or instance, or once the controller is gone.
    eng::Task<eng::GameObject*> GetDropItem(std::string name);
    // A point within `radius` of the centre (x and z) at least `spacing` from the lying items,
    // unless five redraws all overlap.
    glm::vec3 GetDropPosition(glm::vec3 center, float radius, float spacing);
    bool IsOverlappiontWith(glm::vec3 position, float spacing);
    void OnDropItemPicked(CombatDropItem* dropItem);
    // The frame step: new items join the live list, picked ones go back to the pool.
    void UpdateDropItems();
    struct DropItemRequest {
        int itemId = 0;
        int count = 0;
        glm::vec3 position{0.f};
    };
    // Every drop asked for, in order, also refused ones (read-out).
    std::vector<DropItemRequest> DropItemRequests;

    int UpdateOrder() const override { return kUpdateOrder; }
    void OnFrame() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    struct SeatParts {
        eng::Ref<eng::GameObject> body;
        eng::Ref<eng::GameObject> head;
        eng::Ref<eng::GameObject> weapon;
    };

    void AssembleParts(RolePreloadData& record, OrderedMap<int, eng::Ref<PlayerView>>& views,
                       std::map<int, SeatParts>& parts);
    InputControllerRef CreateController(int playerId, bool isLocal, PlayerView& view,
                                        const cfg::Ferrowick::AICharacter*& aiRow);
    void StartFight();
    static eng::Task<> ReleasePlayers(eng::Ref<CombatLogicSingleton> self);

    // The profile's record for a result, or the no-reward record when it answers none.
    void ComputeSettlementData(int result, int brawlRank);
    // Cone tests against one position: the damage, or nothing when the position is outside.
    std::optional<int> FanDamageAt(glm::vec3 p, glm::vec3 f, glm::vec3 target, float reach,
                                   float halfAngle, int baseDamage, bool shielded) const;
    void Stamp(int paintId, glm::vec3 point, const cfg::Ferrowick::Role& shape, int shapeIndex,
               int brushIndex, float angle, float ratio, float radius, eng::Color color);

    std::optional<eng::CancellationSource> createCts_;
    // Skill rows whose cone was refused, logged once each.
    std::set<int> badFanRows_;
    // A settlement sequence is waiting.
    bool settlementRunning_ = false;
    // Ends with the controller; the settlement wait holds it.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Marrowfen::Quillory
