#pragma once

#include <memory>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"

namespace Marrowfen::Quillory {

// Owns the game-mode state machine for the run.
class GameLogicSingleton : public SingletonComponent<GameLogicSingleton> {
public:
    // None until InitializeGameLogic.
    GamePlayManager* MGamePlayMgr() const { return mGamePlayManager.get(); }

    // A new state machine in mode None; the old one is dropped without a leave step.
    void InitializeGameLogic();

    void OnDestroyed() override;

    // The current mode of the state machine; None when there is none. Creates nothing.
    static GamePlayStateType CurrentPlayState();

private:
    void InitializeGamePlay();

    std::unique_ptr<GamePlayManager> mGamePlayManager;
};

}  // namespace Marrowfen::Quillory
