#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Starts by itself at hp 0: plays the death, takes input and collision away for 5 s, then ends
// when the fighter may revive.
class DeadModel : public BaseCombatModel {
public:
    static constexpr float kDeadLifeTime = 5.f;

    explicit DeadModel(std::weak_ptr<CharacterSystem> system);

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;
};

}  // namespace Marrowfen::Quillory
