#include "Hotfix/GameLogic/Combat/Model/DiveModel.h"

namespace Marrowfen::Quillory {

DiveModel::DiveModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Dive;
    mBlend = EBlendType::Blend;
    mPriority = 6;
    mState = EModelState::None;
}

}  // namespace Marrowfen::Quillory
