#pragma once

#include <string_view>

namespace eng {
struct TypeInfo;
}

namespace Marrowfen::Quillory {

// Turns the skill component name of a skill row into its class.
class SkillTypeManager {
public:
    // The registered skill component class of that name, or null. No skill component exists
    // yet, so every name answers null (without a log).
    static const eng::TypeInfo* GetSkillType(std::string_view name);
};

}  // namespace Marrowfen::Quillory
