#pragma once

#include <functional>

#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"

namespace Marrowfen::Quillory {

// One game mode of the state machine. The manager runs OnLeave of the mode it leaves and
// OnEnter of the mode it enters; nothing calls the other hooks.
class GamePlayState {
public:
    explicit GamePlayState(GamePlayStateType type) : Type(type) {}
    virtual ~GamePlayState() = default;
    GamePlayState(const GamePlayState&) = delete;
    GamePlayState& operator=(const GamePlayState&) = delete;

    GamePlayStateType Type;

    virtual void OnInit() {}
    virtual void OnEnter() {}
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    virtual void OnLeave(bool isShutdown) { (void)isShutdown; }
    virtual void OnDestroy() {}

    // How an enter step starts the switch to a scene row, without waiting for it. Unset: the
    // scene switch of ResMgr. Tests put a recorder here.
    static inline std::function<void(int sceneId)> startSceneSwitch;

protected:
    // Starts the switch to `sceneId` when TbScene has that row; otherwise logs `missingError`.
    static void EnterScene(int sceneId, const char* missingError);
};

}  // namespace Marrowfen::Quillory
