#pragma once

#include <memory>

#include "Hotfix/GameLogic/Combat/Skill/ISkillComponent.h"
#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// A skill component's own phase (the shell skill uses it).
enum class SkillState { None = 0, Prepare = 1, Casting = 2, Finished = 3 };

// The base of skill components: keeps the fighter and the skill row; preparing, cancelling and
// finishing do nothing unless a skill says otherwise.
class BaseSkill : public eng::Component, public ISkillComponent {
public:
    void Init(const std::shared_ptr<CharacterSystem>& system,
              const cfg::Ferrowick::Skill* config) override {
        mSystem = system;
        mConfig = config;
    }
    void Prepare() override {}
    void Activate() override = 0;
    void Cancel() override {}
    void Finish() override {}

    const cfg::Ferrowick::Skill* mConfig = nullptr;
    std::shared_ptr<CharacterSystem> mSystem;
    SkillState mState = SkillState::None;
};

}  // namespace Marrowfen::Quillory
