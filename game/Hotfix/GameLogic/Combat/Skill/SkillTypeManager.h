#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "Hotfix/GameLogic/Combat/Skill/SkillAttribute.h"

namespace eng {
struct TypeInfo;
}

namespace Marrowfen::Quillory {

// Turns the skill component name of a skill row into its class.
class SkillTypeManager {
public:
    // One skill component class: its declaration, its short name and the name it is
    // registered under with the engine's type registry.
    struct Entry {
        SkillAttribute attribute;
        std::string_view shortName;
        std::string_view typeName;
    };

    // The registered skill component class of that name (exact, case included) on the current
    // engine's type registry, or null with an error logged.
    static const eng::TypeInfo* GetSkillType(std::string_view name);
    // Registers the classes of the built-in table once; later calls do nothing.
    static void ScanAndRegisterSkills();
    // Registers the classes of a table under the name rule, logging each and every duplicate
    // (the first stays).
    static void RegisterSkills(std::span<const Entry> table);
    // The built-in table.
    static std::span<const Entry> SkillClasses();
    // Forgets every registration (tests).
    static void Clear();

    // Registered name → (short class name, type registry name).
    static inline std::map<std::string, Entry, std::less<>> _skillTypeMap;

private:
    static inline bool scanned_ = false;
};

}  // namespace Marrowfen::Quillory
