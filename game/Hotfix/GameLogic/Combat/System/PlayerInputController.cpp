#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"

#include "Hotfix/InputSystem/PlayerInput.h"

namespace Marrowfen::Quillory {

PlayerInputController::PlayerInputController(std::shared_ptr<PlayerInput> input)
    : mPlayerInput(std::move(input)) {}

void PlayerInputController::InitializeInputController(
    const std::shared_ptr<CharacterSystem>& system) {
    mCharacterSystem = system;
}

void PlayerInputController::Dispose() {
    mCharacterSystem.reset();
}

}  // namespace Marrowfen::Quillory
