#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Walks a pushed fighter on its agent until it arrives. Never created by a fighter.
class BepushedModel : public BaseCombatModel {
public:
    static constexpr int kBepushedBuffId = 1004002;

    explicit BepushedModel(std::weak_ptr<CharacterSystem> system);

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;

private:
    int frames_ = 0;
};

}  // namespace Marrowfen::Quillory
