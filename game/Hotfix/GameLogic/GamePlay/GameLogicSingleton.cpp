/*
 * Builds the game-mode state machine and reports the current mode. InitializeGameLogic fills a
 * fresh GamePlayManager with one state per playable mode, and CurrentPlayState reads that manager
 * without bringing the singleton into being.
 */
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"

#include <vector>

#include "Hotfix/GameLogic/GamePlay/GamePlayStates.h"
#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

void GameLogicSingleton::InitializeGameLogic() {
    InitializeGamePlay();
}

void GameLogicSingleton::InitializeGamePlay() {
    std::vector<std::unique_ptr<GamePlayState>> states;
    states.push_back(std::make_unique<GamePlayStateCombat>());
    states.push_back(std::make_unique<GamePlayStateMainCity>());
    states.push_back(std::make_unique<GamePlayStateGuide>());
    states.push_back(std::make_unique<GamePlayStateArena>());
    states.push_back(std::make_unique<GamePlayStateBrawl>());
    auto manager = std::make_unique<GamePlayManager>();
    // The manager is filled before it is stored, so when Initialize throws, the member still holds
    // what it held before.
    manager->Initialize(std::move(states));
    mGamePlayManager = std::move(manager);
}

void GameLogicSingleton::OnDestroyed() {
    mGamePlayManager.reset();
}

GamePlayStateType GameLogicSingleton::CurrentPlayState() {
    // Asking creates nothing: without a state machine there is no mode.
    if (eng::Engine::Current() == nullptr || !isInstanceAlive())
        return GamePlayStateType::None;
    // The instance can exist before InitializeGameLogic has run, so the manager may still be null
    // here.
    const GamePlayManager* manager = Instance().MGamePlayMgr();
    return manager != nullptr ? manager->CurState() : GamePlayStateType::None;
}

}  // namespace Marrowfen::Quillory
