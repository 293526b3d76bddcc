#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// The fighter's base state: starts when the first birth is over and never asks to finish.
class IdleModel : public BaseCombatModel {
public:
    explicit IdleModel(std::weak_ptr<CharacterSystem> system);

protected:
    void InternalStart() override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;
};

}  // namespace Marrowfen::Quillory
