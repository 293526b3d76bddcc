#pragma once

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "engine/core/message_bus.h"

namespace Marrowfen::Quillory {

// The role's skill in two steps driven by the frame's input bits: preparing (entered on the
// preparing bit once the cooldown is over; the fighter may aim meanwhile) and the cast (on the
// start bit): cooldown, the skill's buffs, the skill component and a run of the skill's
// duration. Role 1003's cast follows its skill buff and holds its facing meanwhile.
class SkillModel : public BaseCombatModel {
public:
    static constexpr int kRole03 = 1003;
    static constexpr const char* kSkillGuideStep = "09_完成技能动作";

    explicit SkillModel(std::weak_ptr<CharacterSystem> system);

    float mMaxCd = 0.f;
    float mCurCd = 0.f;
    float mSkillTime = 0.f;
    float mSkillRunningTime = 0.f;
    bool mNeedSkillJoy = false;
    glm::vec2 mCastingDir{0.f};
    bool hasSendSkillGuide = false;
    bool mRole03RotationLocked = false;
    bool mRole03HadSkillBuff = false;
    float mRole03RotationUnlockCountdown = -1.f;
    eng::ListenerGroup mEventGroup;

    // The skill row's duration over the animator's "Skillspeed" when that is above 0.
    float SkillDuration() const;
    // The tuning asset's role-03 dive time over "Skillspeed" when that is above 0.
    float Role03DiveTime() const;
    // The first buff the skill attaches, 0 for none.
    int Role03SkillBuff() const;

protected:
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalStart() override;
    void InternalEnd() override;
    bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                          EModelStateChangeType& wish) override;
    bool InternalCanModelStart(const BaseCombatModel& candidate) override;
    void onRelease() override { mEventGroup.RemoveAllListener(); }

private:
    bool IsRole03() const;
    float SkillSpeed() const;
    void Role03RotationStep(float tick);
};

}  // namespace Marrowfen::Quillory
