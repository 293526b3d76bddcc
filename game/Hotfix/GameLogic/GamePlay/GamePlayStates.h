#pragma once

#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The hub. Entering loads scene row 1; leaving does nothing.
class GamePlayStateMainCity : public GamePlayState {
public:
    GamePlayStateMainCity() : GamePlayState(GamePlayStateType::MainCity) {}
    void OnEnter() override;
    void OnLeave(bool isShutdown) override;
    // Shows the hub's background, camera canvases and avatar after 0.1 s. Nothing calls it: the
    // scene switch opens the first screen itself.
    eng::Task<> OpenMainUI();
};

// The splash match: scene row 2 (row 6 for the food scene, on the Windows editor only).
class GamePlayStateCombat : public GamePlayState {
public:
    GamePlayStateCombat() : GamePlayState(GamePlayStateType::Combat) {}
    void OnEnter() override;
    void OnLeave(bool isShutdown) override;
    // The scene row the enter step loads.
    static int SceneId();
    // Opens UICombatMain in the next frame. Nothing calls it.
    eng::Task<> OpenUI();
};

// The beginner match: scene row 3.
class GamePlayStateGuide : public GamePlayState {
public:
    GamePlayStateGuide() : GamePlayState(GamePlayStateType::Guide) {}
    void OnEnter() override;
    void OnLeave(bool isShutdown) override;
    eng::Task<> OpenUI();
};

// The training arena: scene row 4.
class GamePlayStateArena : public GamePlayState {
public:
    GamePlayStateArena() : GamePlayState(GamePlayStateType::Arena) {}
    void OnEnter() override;
    void OnLeave(bool isShutdown) override;
    eng::Task<> OpenUI();
};

// The brawl: scene row 5.
class GamePlayStateBrawl : public GamePlayState {
public:
    GamePlayStateBrawl() : GamePlayState(GamePlayStateType::Brawl) {}
    void OnEnter() override;
    void OnLeave(bool isShutdown) override;
    eng::Task<> OpenUI();
};

}  // namespace Marrowfen::Quillory
