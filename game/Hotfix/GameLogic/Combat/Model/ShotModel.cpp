#include "Hotfix/GameLogic/Combat/Model/ShotModel.h"

namespace Marrowfen::Quillory {

ShotModel::ShotModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Shot;
    mBlend = EBlendType::Blend;
    mPriority = 7;
    mState = EModelState::None;
}

}  // namespace Marrowfen::Quillory
