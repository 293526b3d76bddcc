#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// The role's skill. Casting comes later; until then the model never wishes.
class SkillModel : public BaseCombatModel {
public:
    explicit SkillModel(std::weak_ptr<CharacterSystem> system);
};

}  // namespace Marrowfen::Quillory
