/*
 * Holds the resting state: it asks to start when a birth model is reported as ended, and clears
 * the animator's move flag as it starts. It overrides no update, so the start wish shown here
 * comes from the change report alone.
 */
#include "Hotfix/GameLogic/Combat/Model/IdleModel.h"

#include "Hotfix/GameLogic/Base/StaticValue.h"

namespace Marrowfen::Quillory {

IdleModel::IdleModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Idle;
    mBlend = EBlendType::Container;
    mPriority = 9;
    mState = EModelState::None;
}

void IdleModel::InternalStart() {
    mState = EModelState::Running;
    SetAnimatorBoolParam(StaticValue::Move, false);
}

void IdleModel::InternalEnd() {
    mState = EModelState::Disable;
}

bool IdleModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                 EModelStateChangeType& wish) {
    wish = EModelStateChangeType::None;
    // Already preparing or running, so another birth that ends must not start it twice.
    if (mState != EModelState::None && mState != EModelState::Disable)
        return false;
    for (const BaseCombatModel* model : changed)
        if (model->MType() == EModelType::Born && model->MState() == EModelState::Disable) {
            wish = EModelStateChangeType::Start;
            return true;
        }
    return false;
}

}  // namespace Marrowfen::Quillory
