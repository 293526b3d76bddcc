#pragma once

#include "Hotfix/GameLogic/Combat/Skill/BaseSkill.h"

namespace Marrowfen::Quillory {

// Chooses where a bot throws its grenade skill: between the row's shortest and longest throw
// ahead of it. The local player's target comes from its aim indicator.
class GrenadeSkill : public BaseSkill {
public:
    void Activate() override;
};

}  // namespace Marrowfen::Quillory
