#pragma once

#include "Hotfix/GameLogic/Combat/Skill/BaseSkill.h"

namespace Marrowfen::Quillory {

// The shell barrage of role 1005: a marker slides out ahead while the skill is prepared and a
// barrage falls on it when the skill starts. This holds its tuning and phases; the marker,
// the effects and the landing shells are not loaded yet, so the skill stays unloaded and acts
// on nothing.
class ShellSkill : public BaseSkill {
public:
    float mMinDist = 0.f;
    float mMaxDist = 0.f;
    float mPaintSize = 0.f;
    int mDamage = 1;
    float fallTime = 0.f;
    bool isSkillComponnetInited = false;

    void Init(const std::shared_ptr<CharacterSystem>& system,
              const cfg::Ferrowick::Skill* config) override;
    void Prepare() override;
    void Activate() override;
    void Cancel() override;
};

}  // namespace Marrowfen::Quillory
