#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Diving into the own colour. The dive itself comes later; until then the model never wishes.
class DiveModel : public BaseCombatModel {
public:
    explicit DiveModel(std::weak_ptr<CharacterSystem> system);
};

}  // namespace Marrowfen::Quillory
