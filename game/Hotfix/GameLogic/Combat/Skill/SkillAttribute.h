#pragma once

#include <string_view>

namespace Marrowfen::Quillory {

// What makes a skill component class known by the skill table's `SkillComponentName`: its
// `SkillClassName` when not empty, otherwise the class's own short name.
struct SkillAttribute {
    std::string_view SkillClassName;
};

}  // namespace Marrowfen::Quillory
