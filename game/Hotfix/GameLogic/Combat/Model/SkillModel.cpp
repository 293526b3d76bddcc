#include "Hotfix/GameLogic/Combat/Model/SkillModel.h"

namespace Marrowfen::Quillory {

SkillModel::SkillModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Skill;
    mBlend = EBlendType::Blend;
    mPriority = 5;
    mState = EModelState::None;
}

}  // namespace Marrowfen::Quillory
