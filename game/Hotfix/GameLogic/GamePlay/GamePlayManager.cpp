/*
 * Holds the table of mode states and moves between them. A change leaves the recorded mode, enters
 * the target and records it last, so the hooks still see the old mode in CurState. Initialize has
 * to run first, because it creates the table.
 */
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"

#include <string>

#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

void GamePlayManager::Initialize(std::vector<std::unique_ptr<GamePlayState>> states) {
    eng::LogInfo("-Initialize-1-");
    DicState.emplace();
    for (auto& state : states) {
        if (!state)
            continue;
        const GamePlayStateType type = state->Type;
        if (DicState->count(type) != 0)
            throw eng::ArgumentError(
                std::string("An item with the same key has already been added. Key: ") +
                GamePlayStateTypeName(type));
        DicState->emplace(type, std::move(state));
    }
    eng::LogInfo("-Initialize-2-");
}

void GamePlayManager::ChangeGamePlayState(GamePlayStateType stateType) {
    eng::LogInfo("-ChangeGamePlayState-1-");
    if (!DicState)
        throw eng::InvalidOperationError("You must initialize GamePlayManager first.");
    const std::uint64_t change = ++changeCount_;
    eng::LogInfo("-ChangeGamePlayState-2-");
    // A mode without an entry, such as None at the start, simply has no leave step.
    if (auto it = DicState->find(curState); it != DicState->end()) {
        eng::LogInfo("-ChangeGamePlayState-3-");
        it->second->OnLeave(true);
        eng::LogInfo("-ChangeGamePlayState-6-");
    }
    eng::LogInfo("-ChangeGamePlayState-4-");
    if (auto it = DicState->find(stateType); it != DicState->end()) {
        eng::LogInfo("-ChangeGamePlayState-5-");
        it->second->OnEnter();
        eng::LogInfo("-ChangeGamePlayState-7-");
    }
    // If entering Arena asks for MainCity, the outer change holds 1 and the inner one 2; the inner
    // records MainCity, and 2 != 1 stops the outer from recording Arena.
    if (changeCount_ == change)
        curState = stateType;
}

}  // namespace Marrowfen::Quillory
