#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// Phase of a match.
enum class CombatSubState : int { None = 0, Prepare = 1, Fighting = 2, Settlement = 3 };

// The match controller. It is created by its first access (the scene switch of a match scene),
// holds one match, and destroys its own object when that match is released, so every match
// runs on a fresh controller. This build builds the fighters and never starts a fight; the
// fight itself comes with combat.
class CombatLogicSingleton : public SingletonComponent<CombatLogicSingleton> {
public:
    CombatSubState CurState = CombatSubState::None;
    // The mode of the match, copied from the game-mode state machine at set-up.
    GamePlayStateType playState = GamePlayStateType::None;
    int localPlayerId = 0;
    // The local player's fighter once the match is built; none before.
    std::shared_ptr<CharacterSystem> LocalPlayer;
    // Paused while the match is set up; nothing here starts the fight, so it stays set.
    bool IsPauseCombat = false;

    std::map<int, std::shared_ptr<CharacterSystem>> mSystems;
    std::map<int, eng::Ref<PlayerView>> playerViewDic;

    GamePlayStateType CurPlayState() const { return playState; }
    // The fighter registered under the player id, or null.
    std::shared_ptr<CharacterSystem> GetCharacterSystem(int playerId) const {
        auto it = mSystems.find(playerId);
        return it == mSystems.end() ? nullptr : it->second;
    }
    // The local player's kill series; counted until the settlement lands.
    void OnLocalPlayerKillOther() { ++LocalPlayerKillCalls; }
    int LocalPlayerKillCalls = 0;

    // Drops a brawl pickup (item id, count) near the point. Pickups come with the brawl world;
    // until then the requests are recorded.
    eng::Task<> CreateDropItem(int itemId, int count, glm::vec3 dropPoint);
    // The dropped pickups' frame step; nothing until they land.
    void UpdateDropItems();
    struct DropItemRequest {
        int itemId = 0;
        int count = 0;
        glm::vec3 position{0.f};
    };
    std::vector<DropItemRequest> DropItemRequests;
    int LocalPlayerId() const { return localPlayerId; }
    bool IsCombatStopped() const { return _isCombatStopped.load(); }

    // Builds the fighters from the instances the scene switch made, seat by seat in list order;
    // with `yieldBetweenPlayers`, one update tick after each seat. Cancelling the token (or a
    // Release meanwhile) ends the task as cancelled.
    eng::Task<> InitializeAsync(std::vector<RolePreloadData>& list, eng::CancellationToken token,
                                bool yieldBetweenPlayers);
    // Ends the running match at once: pending creation cancelled, fighters hidden now and
    // destroyed a frame later, roster reset, bullet and paint managers released and destroyed,
    // effect manager released, then this controller's own object destroyed.
    void Release();

    void OnDestroyed() override;
    void OnFrame() override;

private:
    void CreateSeat(RolePreloadData& seat);
    static eng::Task<> DestroyLater(std::vector<eng::Ref<eng::GameObject>> fighters,
                                    eng::Ref<eng::GameObject> controller);

    std::atomic<bool> _isCombatStopped{false};
    std::optional<eng::CancellationSource> createCts_;
    // Root objects of the fighters built for this match.
    std::vector<eng::Ref<eng::GameObject>> fighterObjects_;
};

}  // namespace Marrowfen::Quillory
