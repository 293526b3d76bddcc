#pragma once

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

namespace Marrowfen::Quillory {

// Drives the fighter on its agent to a point ahead of it. Never created by a fighter.
class PushModel : public BaseCombatModel {
public:
    static constexpr int kPushBuffId = 1004001;

    explicit PushModel(std::weak_ptr<CharacterSystem> system);

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;

private:
    struct SavedAgent {
        float stoppingDistance = 0.f;
        float speed = 0.f;
        float acceleration = 0.f;
        bool autoBraking = false;
    };
    SavedAgent saved_;
    bool hasSaved_ = false;
};

}  // namespace Marrowfen::Quillory
