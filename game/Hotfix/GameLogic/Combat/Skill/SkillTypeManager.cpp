#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"

namespace Marrowfen::Quillory {

const eng::TypeInfo* SkillTypeManager::GetSkillType(std::string_view /*name*/) {
    return nullptr;
}

}  // namespace Marrowfen::Quillory
