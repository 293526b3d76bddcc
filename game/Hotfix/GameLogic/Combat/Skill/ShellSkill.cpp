#include "Hotfix/GameLogic/Combat/Skill/ShellSkill.h"

#include <cstdint>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"

namespace Marrowfen::Quillory {

void ShellSkill::Init(const std::shared_ptr<CharacterSystem>& system,
                      const cfg::Ferrowick::Skill* config) {
    BaseSkill::Init(system, config);
    if (config != nullptr && config->FloatParamAry.size() >= 4) {
        mMinDist = config->FloatParamAry[0];
        mMaxDist = config->FloatParamAry[1];
        mPaintSize = config->FloatParamAry[3];
    }
    // Fixed from now on, whatever later buffs do to the attack.
    if (config != nullptr && system)
        mDamage = static_cast<int>(static_cast<std::int64_t>(config->Damagemultipler) *
                                   system->MAttribute.Atk / 10000);
}

void ShellSkill::Prepare() {
    if (isSkillComponnetInited)
        mState = SkillState::Prepare;
}

void ShellSkill::Activate() {
    if (isSkillComponnetInited)
        mState = SkillState::Casting;
}

void ShellSkill::Cancel() {
    mState = SkillState::Finished;
}

}  // namespace Marrowfen::Quillory
