#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Automatic fire. The shooting itself comes later; until then the model never wishes.
class ShotModel : public BaseCombatModel {
public:
    explicit ShotModel(std::weak_ptr<CharacterSystem> system);
};

}  // namespace Marrowfen::Quillory
