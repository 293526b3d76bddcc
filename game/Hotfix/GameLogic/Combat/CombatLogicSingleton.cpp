#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kRolePart = -1;
constexpr int kSkinParts[] = {0, 1, 2};  // head, body, weapon

eng::GameObject* PartObject(const RolePreloadData& seat, int key) {
    auto it = seat.PartDic.find(key);
    if (it == seat.PartDic.end() || !it->second.Operation)
        return nullptr;
    return it->second.Operation->Result();
}

void CancelQuietly(std::optional<eng::CancellationSource>& source) {
    if (source && !source->IsDisposed()) {
        source->Cancel();
        source->Dispose();
    }
}

}  // namespace

eng::Task<> CombatLogicSingleton::InitializeAsync(std::vector<RolePreloadData>& list,
                                                  eng::CancellationToken token,
                                                  bool yieldBetweenPlayers) {
    eng::Ref<CombatLogicSingleton> self(this);
    IsPauseCombat = true;
    CurState = CombatSubState::None;
    playState = GameLogicSingleton::CurrentPlayState();
    BulletManager::Instance().Initialize();
    CancelQuietly(createCts_);
    createCts_ = eng::CancellationSource::CreateLinked({token});
    const eng::CancellationToken createToken = createCts_->Token();
    localPlayerId = GameDataMgr::Instance().MRoomData().LocalPlayerId;
    LocalPlayer.reset();
    for (std::size_t i = 0; i < list.size(); ++i) {
        createToken.ThrowIfCancellationRequested();
        CreateSeat(list[i]);
        if (!yieldBetweenPlayers)
            continue;
        co_await eng::Yield(eng::Timing::Frame, createToken);
        // A controller destroyed meanwhile leaves nothing to build into.
        if (self.Get() == nullptr)
            throw eng::OperationCanceled();
    }
}

void CombatLogicSingleton::CreateSeat(RolePreloadData& seat) {
    eng::GameObject* role = PartObject(seat, kRolePart);
    // A template that failed to load was logged by the switch; the seat has no fighter.
    if (role == nullptr)
        return;
    GameDataMgr& data = GameDataMgr::Instance();
    const RoomData& room = data.MRoomData();
    int roleId = -1;
    const cfg::Ferrowick::Role* roleCfg = nullptr;
    if (data.GetRoleConfigId(room.GetRoleLevelConfiId(seat.PlayerId), roleId))
        roleCfg = data.GetRoleConfig(roleId);
    if (roleCfg == nullptr) {
        eng::LogError(fmt::format("---CreatePlayer {0}配置错误", seat.PlayerId));
        return;
    }
    fighterObjects_.emplace_back(role);
    for (int key : kSkinParts)
        if (eng::GameObject* skin = PartObject(seat, key))
            skin->GetTransform().SetParent(&role->GetTransform(), false);

    auto system = std::make_shared<CharacterSystem>();
    system->MId = seat.PlayerId;
    if (const RoomInfo* info = room.Find(seat.PlayerId))
        system->MCamp = info->Camp;
    system->roleCfg = roleCfg;
    if (PlayerView* view = role->GetComponent<PlayerView>()) {
        view->RegisterHangingPoints();
        view->SetSystem(system);
        playerViewDic.emplace(seat.PlayerId, eng::Ref<PlayerView>(view));
    }
    mSystems.emplace(seat.PlayerId, system);
    if (seat.PlayerId == localPlayerId)
        LocalPlayer = system;
}

void CombatLogicSingleton::Release() {
    CurState = CombatSubState::None;
    _isCombatStopped.store(true);
    eng::LogInfo("------触发停止战斗，立即终止玩家创建------");
    CancelQuietly(createCts_);

    std::vector<eng::Ref<eng::GameObject>> fighters;
    for (const auto& ref : fighterObjects_)
        if (eng::GameObject* fighter = ref.Get()) {
            fighter->SetActive(false);
            fighters.push_back(ref);
        }
    fighterObjects_.clear();
    playerViewDic.clear();
    DestroyLater(std::move(fighters), eng::Ref<eng::GameObject>(&GetObject())).Forget();

    GameDataMgr::Instance().MRoomData().ResetData();
    // Only managers that exist: making one here just to destroy it would cost a paint manager's
    // whole set-up (and its missing-asset errors) for nothing.
    if (BulletManager::isInstanceAlive()) {
        BulletManager& bullets = BulletManager::Instance();
        bullets.Release();
        eng::Destroy(bullets.GetObject());
    }
    if (PaintManager::isInstanceAlive()) {
        PaintManager& paint = PaintManager::Instance();
        paint.Release();
        eng::Destroy(paint.GetObject());
    }
    EffectManager::Instance().Release();
}

eng::Task<> CombatLogicSingleton::DestroyLater(std::vector<eng::Ref<eng::GameObject>> fighters,
                                               eng::Ref<eng::GameObject> controller) {
    co_await eng::NextFrame();
    for (const auto& ref : fighters)
        eng::Destroy(ref.Get());
    // The fighters' logic objects go with the controller; the next access makes a new one.
    eng::Destroy(controller.Get());
}

void CombatLogicSingleton::OnDestroyed() {
    CancelQuietly(createCts_);
}

void CombatLogicSingleton::OnFrame() {
    // The effects count down and return to their pools on the controller's own frame.
    EffectManager::Instance().OnUpdate();
}

}  // namespace Marrowfen::Quillory
