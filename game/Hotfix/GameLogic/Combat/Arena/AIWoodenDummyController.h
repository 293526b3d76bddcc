#pragma once

#include <memory>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class AICharacter;
}

namespace eng {
class NavAgent;
class Transform;
}  // namespace eng

namespace Marrowfen::Quillory {

// A training dummy, a component on the fighter's view object: it never gives any input, so it
// stands where it was born, takes hits, dies and is reborn there.
class AIWoodenDummyController : public eng::Component, public IInputController {
public:
    // The row of that AI id (kept, not used); none logs an error.
    void SetAIInfo(int aiId);
    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override;
    InputData GetInputData() override { return {}; }
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override;
    void EnableController() override;
    void Pause(bool) override {}
    void OnDamage(int) override {}
    void Dispose() override {}

    const cfg::Ferrowick::AICharacter* MAIInfo() const { return mAICharacter; }
    std::shared_ptr<CharacterSystem> MCharacterSystem() const { return mCharacterSystem.lock(); }

private:
    std::weak_ptr<CharacterSystem> mCharacterSystem;
    eng::Ref<eng::Transform> mTransform;
    const cfg::Ferrowick::AICharacter* mAICharacter = nullptr;
    eng::Ref<eng::NavAgent> mNavMeshAgent;
};

}  // namespace Marrowfen::Quillory
