/*
 * Turns shots into pooled bullets and steps them until they finish. Each request parks its
 * parameters in a record and hands the effect manager a callback holding only the slot and serial,
 * so the bullet may arrive at once or much later. On arrival the record is matched and freed, the
 * bullet is activated and put in _newBullets, and the next fixed step moves it to _bullets.
 * Initialize must run before any shot or step has an effect.
 */
#include "Hotfix/GameLogic/Combat/BulletManager.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/gtx/norm.hpp>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/CombatMath.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

// Compared with a squared length, so an aim shorter than 0.00001 counts as zero.
constexpr float kZeroAimSqr = 1e-10f;

}  // namespace

// Reserved sizes, not limits: a ninth muzzle point simply makes the vector grow. Only
// spawnRequests_ is held to its capacity, by the check in SpawnBulletAtPoint.
BulletManager::BulletManager() {
    _bullets.reserve(kBulletCapacity);
    _newBullets.reserve(kNewBulletCapacity);
    _toRemoveQueue.reserve(kRemoveCapacity);
    _spawnPointScratch.reserve(kSpawnPointCapacity);
    records_.reserve(kSpawnPointCapacity);
    freeRecords_.reserve(kSpawnPointCapacity);
    spawnRequests_.reserve(kRequestHistory);
}

void BulletManager::Initialize() {
    if (!_bulletRoot) {
        eng::GameObject& root = GetWorld().CreateObject("BulletRoot");
        _bulletRoot = eng::Ref<eng::Transform>(&root.GetTransform());
    }
    _bullets.clear();
    _newBullets.clear();
    _toRemoveQueue.clear();
    requested_ = 0;
    spawned_ = 0;
    std::fill(std::begin(hits_), std::end(hits_), 0);
    spawnRequests_.clear();
    logicFrames_ = 0;
    _isInitialized = true;
    // Initialize can run again on the same manager, and the flag keeps the handler from being
    // added twice.
    if (!listening_) {
        GameBase::EventCenter::Instance().AddListener<>(
            EventId::PrepareSettlement, ENG_METHOD(this, &BulletManager::OnPrepareSettlement));
        listening_ = true;
    }
}

void BulletManager::StopListening() {
    if (!listening_)
        return;
    GameBase::EventCenter::Instance().RemoveListener<>(
        EventId::PrepareSettlement, ENG_METHOD(this, &BulletManager::OnPrepareSettlement));
    listening_ = false;
}

void BulletManager::Release() {
    _isInitialized = false;
    StopListening();
}

// Covers an object destroyed without Release, which would leave the event centre calling a dead
// manager. After Release the flag makes this do nothing.
void BulletManager::OnDestroyed() {
    StopListening();
}

int BulletManager::PendingRequests() const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [](const Record& r) { return r.used; }));
}

// Takes the most recently freed slot first and grows the list only when none is free. Growing may
// move records_, so a Record reference held across this call can dangle.
std::int32_t BulletManager::TakeRecord() {
    std::int32_t slot;
    if (!freeRecords_.empty()) {
        slot = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        slot = static_cast<std::int32_t>(records_.size());
        records_.emplace_back();
    }
    Record& record = records_[static_cast<std::size_t>(slot)];
    record.used = true;
    record.serial = nextSerial_++;
    // Zero is the serial of a record never taken, so the counter skips it when it wraps.
    if (nextSerial_ == 0)
        nextSerial_ = 1;
    return slot;
}

// The used check keeps a slot from entering freeRecords_ twice, which would hand it to two
// requests at once.
void BulletManager::FreeRecord(std::int32_t slot) {
    Record& record = records_[static_cast<std::size_t>(slot)];
    if (!record.used)
        return;
    record.used = false;
    record.params = BulletCallbackParams{};
    freeRecords_.push_back(slot);
}

void BulletManager::SpawnBullet(PlayerView* playerView, glm::vec3 bulletFwd, float paintRadius,
                                float shotDistance, const F::Trajectory* trajectory, int dmg) {
    if (!_isInitialized)
        return;
    if (trajectory == nullptr) {
        eng::LogError("------SpawnBullet Trajectory is null------");
        return;
    }
    // Without tables or a matching effect row, the row is null and is passed on as such.
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    const F::Effect* row =
        tables != nullptr ? tables->TbEffect().GetOrDefault(trajectory->BulletEffectName) : nullptr;
    _spawnPointScratch.clear();
    EffectManager::Instance().GetShotSpawnTransforms(playerView, row, _spawnPointScratch);
    // With no muzzle points the shot still yields one bullet at the default placement. With three
    // it yields three requests, each carrying the full damage.
    if (_spawnPointScratch.empty()) {
        SpawnBulletAtPoint(playerView, bulletFwd, paintRadius, shotDistance, trajectory, dmg,
                           nullptr);
        return;
    }
    // Index, not iterator: a completion running inside a request may shoot again.
    for (std::size_t i = 0; i < _spawnPointScratch.size(); ++i)
        SpawnBulletAtPoint(playerView, bulletFwd, paintRadius, shotDistance, trajectory, dmg,
                           _spawnPointScratch[i]);
}

void BulletManager::SpawnBulletAtPoint(PlayerView* playerView, glm::vec3 bulletFwd,
                                       float paintRadius, float shotDistance,
                                       const F::Trajectory* trajectory, int dmg,
                                       eng::Transform* spawnPoint) {
    if (!_isInitialized || trajectory == nullptr)
        return;
    ++requested_;
    // Keeps the earliest requests only: after 200 of them requested_ is 200 and the history holds
    // 128.
    if (spawnRequests_.size() < kRequestHistory)
        spawnRequests_.push_back({eng::Ref<PlayerView>(playerView), bulletFwd, paintRadius,
                                  shotDistance, trajectory, dmg});
    const std::int32_t slot = TakeRecord();
    Record& record = records_[static_cast<std::size_t>(slot)];
    record.params.View = eng::Ref<PlayerView>(playerView);
    record.params.BulletFwd = bulletFwd;
    record.params.PaintRadius = paintRadius;
    record.params.ShotDistance = shotDistance;
    record.params.Trajectory = trajectory;
    record.params.Dmg = dmg;
    record.params.SpawnPoint = eng::Ref<eng::Transform>(spawnPoint);
    // The callback carries slot and serial instead of a record pointer, because records_ can move
    // and slots are reused. The record must be complete by now, as the callback may run inside the
    // pool call below.
    const std::uint32_t serial = record.serial;
    // Small enough for the callback to hold without an allocation.
    const eng::Ref<BulletManager> owner(this);
    EffectManager::BulletCallback callback = [owner, slot, serial](KpBulletLogicAgent* bullet) {
        OnBulletArrived(owner, slot, serial, bullet);
    };
    EffectManager& effects = EffectManager::Instance();
    // The callback is passed here without a move, since ShowBullet still needs it when the pool
    // has no bullet to give.
    if (effects.TryShowBulletFromPool(trajectory->BulletEffectName, playerView, _bulletRoot.Get(),
                                      spawnPoint, callback))
        return;
    effects
        .ShowBullet(trajectory->BulletEffectName, playerView, _bulletRoot.Get(), spawnPoint,
                    std::move(callback))
        .Forget();
}

void BulletManager::ParkAndRecycle(KpBulletLogicAgent* bullet) {
    bullet->ResetToPoolStash();
    if (EffectManager::IsInstanceCreated())
        EffectManager::Instance().RecycleEffect(bullet->Guid);
}

void BulletManager::OnBulletArrived(eng::Ref<BulletManager> owner, std::int32_t slot,
                                    std::uint32_t serial, KpBulletLogicAgent* bullet) {
    if (bullet == nullptr)
        return;
    BulletManager* manager = owner.Get();
    // The serial tells apart two uses of one slot: if slot 1 was freed and taken again as serial
    // 9, a late callback holding serial 5 fails here and cannot consume the newer request.
    if (manager == nullptr || slot < 0 ||
        static_cast<std::size_t>(slot) >= manager->records_.size() ||
        !manager->records_[static_cast<std::size_t>(slot)].used ||
        manager->records_[static_cast<std::size_t>(slot)].serial != serial) {
        // Its manager is gone: nobody would ever step or recycle it.
        ParkAndRecycle(bullet);
        return;
    }
    // Copied, not referenced, because FreeRecord clears the stored parameters. Freeing first also
    // lets a shot fired during activation reuse the slot.
    const BulletCallbackParams params = manager->records_[static_cast<std::size_t>(slot)].params;
    manager->FreeRecord(slot);
    manager->OnBulletSpawned(bullet, params);
}

void BulletManager::OnBulletSpawned(KpBulletLogicAgent* bullet,
                                    const BulletCallbackParams& params) {
    // A near-zero aim has no direction to look along, so the bullet keeps the rotation it arrived
    // with.
    if (glm::length2(params.BulletFwd) >= kZeroAimSqr)
        bullet->GetTransform().SetRotation(CombatMath::LookRotation(params.BulletFwd));
    PlayerView* view = params.View.Get();
    const std::shared_ptr<CharacterSystem> shooter =
        view != nullptr ? view->MCharacterSystem() : nullptr;
    // A shooter that vanished while the request was pending gives id 0, and the bullet is still
    // activated.
    bullet->Active(shooter ? shooter->MId : 0, params.PaintRadius, params.ShotDistance,
                   params.Trajectory, params.Dmg);
    if (bullet->IsAlive)
        ++spawned_;
    if (shooter && shooter->RoleCfg() != nullptr && !shooter->RoleCfg()->ShotEft.empty())
        EffectManager::Instance().TryShowPlayerEffectFromPool(shooter->RoleCfg()->ShotEft, view,
                                                              params.SpawnPoint.Get(), 1.f);
    // One entry per id: a repeated Guid replaces the waiting reference, so the same bullet is not
    // stepped twice in a frame.
    for (Entry& entry : _newBullets)
        if (entry.first == bullet->Guid) {
            entry.second = eng::Ref<KpBulletLogicAgent>(bullet);
            return;
        }
    _newBullets.emplace_back(bullet->Guid, eng::Ref<KpBulletLogicAgent>(bullet));
}

void BulletManager::UpdateLogicFrame() {
    if (!_isInitialized)
        return;
    const eng::PartScope part(MatchParts::Bullets);
    ++logicFrames_;
    // Merging before the walk gives new bullets their first step in this same frame. An id already
    // present keeps its place in the order and only its reference changes.
    for (Entry& entry : _newBullets) {
        auto it = std::find_if(_bullets.begin(), _bullets.end(),
                               [&](const Entry& e) { return e.first == entry.first; });
        if (it != _bullets.end())
            it->second = entry.second;
        else
            _bullets.push_back(entry);
    }
    _newBullets.clear();
    // Bullets arriving during the walk wait in the new map; finished ones leave after it.
    for (std::size_t i = 0; i < _bullets.size(); ++i) {
        KpBulletLogicAgent* bullet = _bullets[i].second.Get();
        if (bullet == nullptr || !bullet->UpdateLogicFrame())
            continue;
        // A true result means the bullet is finished. It is reset before its id is recycled, so
        // the pool gets it back already parked.
        bullet->ResetToPoolStash();
        _toRemoveQueue.push_back(_bullets[i].first);
        EffectManager::Instance().RecycleEffect(_bullets[i].first);
    }
    if (_toRemoveQueue.empty())
        return;
    // Removal waits until the walk is over so the indices stay valid, and the rest keep their
    // order: 4, 7, 9 with 7 finished leaves 4, 9.
    std::erase_if(_bullets, [&](const Entry& e) {
        return std::find(_toRemoveQueue.begin(), _toRemoveQueue.end(), e.first) !=
               _toRemoveQueue.end();
    });
    _toRemoveQueue.clear();
}

void BulletManager::OnPrepareSettlement() {
    for (Entry& entry : _bullets)
        if (KpBulletLogicAgent* bullet = entry.second.Get())
            bullet->ResetToPoolStash();
    // Bullets that arrived since the last step are only in this list, so parking _bullets alone
    // would miss them.
    for (Entry& entry : _newBullets)
        if (KpBulletLogicAgent* bullet = entry.second.Get())
            bullet->ResetToPoolStash();
}

}  // namespace Marrowfen::Quillory
