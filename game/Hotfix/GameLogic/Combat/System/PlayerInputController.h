#pragma once

#include <memory>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"

namespace Marrowfen::Quillory {

class PlayerInput;

// The local player's controller over its input-action wrapper. Reading the sticks and buttons
// comes with the player's input; until then it stores its fighter and hands out zero input.
class PlayerInputController : public IInputController {
public:
    explicit PlayerInputController(std::shared_ptr<PlayerInput> input);

    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override;
    InputData GetInputData() override { return {}; }
    void DisableController(glm::vec3, glm::quat) override {}
    void EnableController() override {}
    void Pause(bool) override {}
    void OnDamage(int) override {}
    void Dispose() override;

    std::shared_ptr<CharacterSystem> MCharacterSystem() const { return mCharacterSystem.lock(); }
    const std::shared_ptr<PlayerInput>& MPlayerInput() const { return mPlayerInput; }

private:
    std::shared_ptr<PlayerInput> mPlayerInput;
    std::weak_ptr<CharacterSystem> mCharacterSystem;
};

}  // namespace Marrowfen::Quillory
