#pragma once

#include <memory>
#include <vector>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// A bot controller component that hands out zero input and records what it was asked. The bots
// of each mode start from it until their own behaviour lands.
class RecordedInputController : public eng::Component, public IInputController {
public:
    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override {
        mCharacterSystem = system;
    }
    InputData GetInputData() override { return {}; }
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override {
        ++DisableCount;
        LastBornPosition = bornPosition;
        LastBornRotation = bornRotation;
    }
    void EnableController() override { ++EnableCount; }
    void Pause(bool isPause) override { Pauses.push_back(isPause); }
    void OnDamage(int atkerId) override { Damages.push_back(atkerId); }
    void Dispose() override {
        IsDisposed = true;
        mCharacterSystem.reset();
    }

    std::shared_ptr<CharacterSystem> MCharacterSystem() const { return mCharacterSystem.lock(); }

    // What it was asked, in order.
    int EnableCount = 0;
    int DisableCount = 0;
    glm::vec3 LastBornPosition{0.f};
    glm::quat LastBornRotation{1.f, 0.f, 0.f, 0.f};
    std::vector<bool> Pauses;
    std::vector<int> Damages;
    bool IsDisposed = false;

private:
    std::weak_ptr<CharacterSystem> mCharacterSystem;
};

}  // namespace Marrowfen::Quillory
