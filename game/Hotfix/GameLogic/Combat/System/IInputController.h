#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/System/InputData.h"

namespace Marrowfen::Quillory {

class CharacterSystem;

// What drives a fighter: the local player's sticks or a bot. The fighter asks it for one
// InputData per frame and tells it of deaths, births and hits; it never moves the fighter itself.
class IInputController {
public:
    virtual ~IInputController() = default;

    // Binds to the fighter; controllers keep it weakly.
    virtual void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) = 0;
    // The input of the current frame.
    virtual InputData GetInputData() = 0;
    // The fighter died; it will be born again at this pose.
    virtual void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) = 0;
    // The fighter has (re)spawned.
    virtual void EnableController() = 0;
    // Stops or resumes producing input.
    virtual void Pause(bool isPause) = 0;
    // The fighter was hit by the fighter with that player id (0: none).
    virtual void OnDamage(int atkerId) = 0;
    // Called once by the fighter when it is disposed.
    virtual void Dispose() = 0;
};

}  // namespace Marrowfen::Quillory
