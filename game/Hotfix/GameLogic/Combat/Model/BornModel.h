#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Puts the fighter into play at its birth point: once when the view is bound and, where the
// mode revives, after each death. Runs for one frame.
class BornModel : public BaseCombatModel {
public:
    explicit BornModel(std::weak_ptr<CharacterSystem> system);

    // The next birth is the first (no born buffs).
    bool isFirst = true;

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;
};

}  // namespace Marrowfen::Quillory
