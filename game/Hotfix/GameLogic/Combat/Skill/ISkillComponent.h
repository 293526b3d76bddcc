#pragma once

#include <memory>

namespace cfg::Ferrowick {
class Skill;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

// A skill's own behaviour, a component on the fighter's view object named by the skill row.
class ISkillComponent {
public:
    virtual ~ISkillComponent() = default;

    virtual void Init(const std::shared_ptr<CharacterSystem>& system,
                      const cfg::Ferrowick::Skill* config) = 0;
    virtual void Prepare() = 0;
    virtual void Activate() = 0;
    virtual void Cancel() = 0;
    virtual void Finish() = 0;
};

}  // namespace Marrowfen::Quillory
