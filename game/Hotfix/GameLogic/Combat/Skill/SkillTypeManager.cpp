/*
 * Maps the component names used in skill rows to engine types, in two steps: a name finds a table
 * entry, and the entry's type name is then looked up in the current engine's registry. The map and
 * the scanned flag are shared by the whole program, and the first lookup fills them.
 */
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

// Every concrete skill component class; each is registered with the type registry under its
// type name by RegisterCombatTypes.
constexpr std::array<SkillTypeManager::Entry, 3> kSkillClasses{{
    {{}, "DashSkill", "Marrowfen.Quillory.DashSkill"},
    {{}, "GrenadeSkill", "Marrowfen.Quillory.GrenadeSkill"},
    {{}, "ShellSkill", "Marrowfen.Quillory.ShellSkill"},
}};

}  // namespace

std::span<const SkillTypeManager::Entry> SkillTypeManager::SkillClasses() {
    return kSkillClasses;
}

void SkillTypeManager::RegisterSkills(std::span<const Entry> table) {
    for (const Entry& entry : table) {
        const std::string name(entry.attribute.SkillClassName.empty()
                                   ? entry.shortName
                                   : entry.attribute.SkillClassName);
        // Checked before inserting so that a clash is logged; the earlier entry keeps the name and
        // the rest of the table is still processed.
        if (auto it = _skillTypeMap.find(name); it != _skillTypeMap.end()) {
            eng::LogError("技能名称重复：" + name + "（已存在" + std::string(it->second.shortName) +
                          "）");
            continue;
        }
        _skillTypeMap.emplace(name, entry);
        eng::LogInfo("自动注册技能：" + name + " → " + std::string(entry.shortName));
    }
}

void SkillTypeManager::ScanAndRegisterSkills() {
    if (scanned_)
        return;
    scanned_ = true;
    RegisterSkills(kSkillClasses);
}

void SkillTypeManager::Clear() {
    _skillTypeMap.clear();
    // Resetting the flag as well lets the next lookup register the built-in table again; otherwise
    // the map would stay empty.
    scanned_ = false;
}

const eng::TypeInfo* SkillTypeManager::GetSkillType(std::string_view name) {
    ScanAndRegisterSkills();
    const auto it = _skillTypeMap.find(name);
    const eng::Engine* engine = eng::Engine::Current();
    // Null covers three cases: an unknown name, no current engine, or a class the engine's
    // registry lacks. All three log the same error.
    const eng::TypeInfo* type =
        it != _skillTypeMap.end() && engine != nullptr
            ? const_cast<eng::Engine*>(engine)->Types().Find(it->second.typeName)
            : nullptr;
    if (type == nullptr)
        eng::LogError("未找到技能类型：" + std::string(name) + "（检查特性标记或配置表）");
    return type;
}

}  // namespace Marrowfen::Quillory
