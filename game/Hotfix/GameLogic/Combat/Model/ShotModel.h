#pragma once

#include <limits>
#include <memory>
#include <string>

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "engine/core/message_bus.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class OnAttributeValueChangedByBuff;
}

// Automatic fire: while the shooting bit is held the fighter fires at its attack speed after
// the role's first-shot delay, faces along the shot stick, shows its looping shot effect and
// raises the shooting animation layer. Release-to-fire roles run it without ever firing.
class ShotModel : public BaseCombatModel {
public:
    explicit ShotModel(std::weak_ptr<CharacterSystem> system);
    ~ShotModel() override;

    float mFirstShotLeftTime = 0.f;
    float mNextShotLeftTime = 0.f;
    float mCurShotInterval = std::numeric_limits<float>::max();
    float mPaintScale = 1.f;
    bool hasSendShotGuide = false;
    int mLoopedShotEftGuid = 0;

    // The interval by the role's attack type and current attack speed.
    void UpdateShotInterval();
    // Loads an aim-indicator template under the view; nothing calls it.
    eng::Task<> _initializeShotIndicator(std::string location);

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;
    void onRelease() override;

private:
    void Fire();
    void OnAttributeChanged(const CombatEventDefine::OnAttributeValueChangedByBuff& message);
    void SetShootLayer(float weight, bool onlyWhenZero);

    eng::ListenerGroup mEventGroup;
    // Ends with the model; the looping effect's late arrival reads it.
    std::shared_ptr<ShotModel*> life_;
};

}  // namespace Marrowfen::Quillory
