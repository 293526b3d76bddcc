/*
 * Tests the lookup from a skill's name to its type. The manager's table is static and outlives a
 * test, so the fixture empties it before and after each one and registers the combat types with
 * the engine, where the expected types are then found by full name. Results are read from
 * GetSkillType and from the captured log.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "engine/core/type_registry.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::RegisterCombatTypes;
using Marrowfen::Quillory::SkillTypeManager;

class SkillTypes : public EngineTest {
protected:
    SkillTypes() {
        SkillTypeManager::Clear();
        RegisterCombatTypes(engine().Types());
    }
    ~SkillTypes() override { SkillTypeManager::Clear(); }
};

TEST_F(SkillTypes, TheThreeSkillsAreRegisteredUnderTheirClassNames) {
    SkillTypeManager::ScanAndRegisterSkills();
    for (const char* name : {"DashSkill", "GrenadeSkill", "ShellSkill"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(logs().Contains(eng::LogType::Log,
                                    std::string("自动注册技能：") + name + " → " + name));
        const eng::TypeInfo* type = SkillTypeManager::GetSkillType(name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type, engine().Types().Find(std::string("Marrowfen.Quillory.") + name));
    }
    // Once only.
    const int before = logs().Count(eng::LogType::Log);
    // A second scan must change nothing: the unchanged log count shows that no name was
    // registered, or reported as a duplicate, again.
    SkillTypeManager::ScanAndRegisterSkills();
    EXPECT_EQ(logs().Count(eng::LogType::Log), before);
}

TEST_F(SkillTypes, NamesMatchExactlyAndAMissIsLogged) {
    for (const char* name : {"dashskill", "Dash", "NoSkill"}) {
        EXPECT_EQ(SkillTypeManager::GetSkillType(name), nullptr) << name;
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, std::string("未找到技能类型：") + name +
                                                             "（检查特性标记或配置表）"))
            << name;
    }
}

TEST_F(SkillTypes, ADuplicateNameKeepsTheFirstClass) {
    // Row one lists no names, so it registers under its class name DashSkill. Row two claims that
    // taken name and is refused with an error. Row three gives the class GrenadeSkill the free
    // name Lob and is accepted, so a refused row does not stop the ones after it.
    const SkillTypeManager::Entry table[] = {
        {{}, "DashSkill", "Marrowfen.Quillory.DashSkill"},
        {{"DashSkill"}, "GrenadeSkill", "Marrowfen.Quillory.GrenadeSkill"},
        {{"Lob"}, "GrenadeSkill", "Marrowfen.Quillory.GrenadeSkill"},
    };
    SkillTypeManager::RegisterSkills(table);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "技能名称重复：DashSkill（已存在DashSkill）"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "自动注册技能：Lob → GrenadeSkill"));
    EXPECT_EQ(SkillTypeManager::GetSkillType("DashSkill"),
              engine().Types().Find("Marrowfen.Quillory.DashSkill"));
    EXPECT_EQ(SkillTypeManager::GetSkillType("Lob"),
              engine().Types().Find("Marrowfen.Quillory.GrenadeSkill"));
}

}  // namespace
