#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"

namespace Marrowfen::Quillory {

// The game-mode state machine: one state per mode, the current mode, and the change between
// them (leave the current state, enter the target, then record the target).
class GamePlayManager {
public:
    using StateTable = std::map<GamePlayStateType, std::unique_ptr<GamePlayState>>;

    // None until Initialize.
    std::optional<StateTable> DicState;

    GamePlayStateType CurState() const { return curState; }

    // Adds every state under its Type; a second state of one Type throws ArgumentError (the
    // states added before it stay).
    void Initialize(std::vector<std::unique_ptr<GamePlayState>> states);
    // Throws InvalidOperationError before Initialize. Re-entering the current mode is allowed:
    // it leaves and enters again. A change made from inside an enter step (a switch that fails
    // at once and goes back to the hub) is the newer one and stays the current mode.
    void ChangeGamePlayState(GamePlayStateType stateType);

private:
    GamePlayStateType curState = GamePlayStateType::None;
    std::uint64_t changeCount_ = 0;
};

}  // namespace Marrowfen::Quillory
